#include "frame/variant.hpp"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "frame/error.hpp"
#include "frame/text.hpp"

namespace zorbel {

namespace convert {

namespace {

// Ties go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
double roundHalfEven(double value) {
    // nearbyint honours the current rounding mode, which the toolkit never changes from
    // round-to-nearest-even; rint-family functions are exact for all finite doubles.
    return std::nearbyint(value);
}

template <class Int>
Int roundedInto(double value) {
    // NaN would fail both range comparisons below and reach the cast, so it is rejected first.
    if (std::isnan(value)) throw Error::runtime(err::kOverflow);
    // The range test is on the rounded value. For int16_t, 32767.4 gives 32767, but 32767.5 rounds
    // to 32768 and overflows. For uint8_t, -0.4 rounds to -0, which passes and yields 0.
    double rounded = roundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw Error::runtime(err::kOverflow);
    return static_cast<Int>(rounded);
}

std::string trimBlanks(std::string_view s) {
    // Only space, tab, CR and LF count as blanks; a text of nothing but blanks comes back empty.
    size_t start = 0, end = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (start < end && blank(s[start])) ++start;
    while (end > start && blank(s[end - 1])) --end;
    return std::string(s.substr(start, end - start));
}

std::string stripTrailingZeros(std::string s) {
    // "%.15G" never pads with zeros, except in the exponent, which stays as it is.
    return s;
}

}  // namespace

int16_t toInteger(double value) { return roundedInto<int16_t>(value); }
int32_t toLong(double value) { return roundedInto<int32_t>(value); }

int64_t toLongLong(double value) {
    // 2^63 itself is a double but no int64_t, so the upper bound is exclusive here.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(value)) throw Error::runtime(err::kOverflow);
    double rounded = roundHalfEven(value);
    // The lower bound -2^63 is inclusive, because it is exactly representable in int64_t.
    if (rounded < -kLimit || rounded >= kLimit) throw Error::runtime(err::kOverflow);
    return static_cast<int64_t>(rounded);
}
uint8_t toByte(double value) { return roundedInto<uint8_t>(value); }

double parseNumber(std::string_view textIn) {
    std::string s = trimBlanks(textIn);
    if (s.empty()) throw Error::runtime(err::kTypeMismatch);
    // The length test needs at least one digit after the prefix. A bare "&H" falls through to the
    // decimal check, which rejects the '&'.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        char* end = nullptr;
        unsigned long long value = std::strtoull(s.c_str() + 2, &end, base);
        // A negative digit text wraps in strtoull to a huge value, so it fails the 32-bit limit
        // here.
        if (*end != '\0' || value > 0xFFFFFFFFull) throw Error::runtime(err::kTypeMismatch);
        // Up to 0xFFFF the bits are read as a 16-bit value, so &HFFFF gives -1 and &H8000 gives
        // -32768. Wider values are read as 32 bits: &H10000 gives 65536 and &HFFFFFFFF gives -1.
        if (value <= 0xFFFF) return static_cast<int16_t>(value);
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    // Only plain decimal forms: strtod alone would also take "inf", "nan" and hex floats.
    for (char c : s) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!allowed) throw Error::runtime(err::kTypeMismatch);
    }
    char* end = nullptr;
    // The character filter above already limits strtod to digits, signs, points and exponents.
    // This check still catches malformed orders such as "1e" or "+-1".
    double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') throw Error::runtime(err::kTypeMismatch);
    // A decimal exponent past the double range, such as "1e400", comes back infinite and counts as
    // overflow.
    if (std::isinf(value)) throw Error::runtime(err::kOverflow);
    return value;
}

int64_t parseLongLong(std::string_view textIn) {
    std::string s = trimBlanks(textIn);
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        // Up to 32 bits the text keeps the 16- or 32-bit meaning parseNumber gives it; longer
        // hexadecimal and octal texts are 64-bit two's complement values.
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        errno = 0;
        char* end = nullptr;
        unsigned long long value = std::strtoull(s.c_str() + 2, &end, base);
        // strtoull would otherwise accept a sign after the prefix.
        if (*end != '\0' || s[2] == '-' || s[2] == '+') throw Error::runtime(err::kTypeMismatch);
        if (errno == ERANGE) throw Error::runtime(err::kOverflow);
        // &HFFFFFFFFFFFFFFFF therefore gives -1. &HFFFF goes through parseNumber and also gives
        // -1, not 65535.
        if (value > 0xFFFFFFFFull) return static_cast<int64_t>(value);
        return static_cast<int64_t>(parseNumber(s));
    }
    // A whole number is digits with an optional leading sign, and a lone sign does not count. An
    // empty text fails here, and parseNumber then raises type mismatch.
    bool wholeNumber = !s.empty();
    for (size_t i = 0; i < s.size(); ++i) {
        bool sign = i == 0 && (s[i] == '-' || s[i] == '+') && s.size() > 1;
        if (!sign && (s[i] < '0' || s[i] > '9')) wholeNumber = false;
    }
    // Fractions and exponents are rounded through a double: "2.5" gives 2 and "1e3" gives 1000.
    if (!wholeNumber) return toLongLong(parseNumber(s));
    errno = 0;
    // Whole decimal texts go through strtoll, not a double, so 9007199254740993 keeps its last
    // digit.
    long long value = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) throw Error::runtime(err::kOverflow);
    return value;
}

std::string formatDouble(double value) {
    // The test is true for -0.0 too, so negative zero prints as "0" rather than "-0".
    if (value == 0) return "0";
    char buffer[64];
    // %G keeps 15 significant digits and drops trailing zeros. 0.1 prints as "0.1", 1e20 as
    // "1E+20" and 123456789012345678 as "1.23456789012346E+17".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return stripTrailingZeros(buffer);
}

std::string formatSingle(float value) {
    if (value == 0) return "0";
    char buffer[64];
    // Seven significant digits hide the float's widening error, so 0.1f prints as "0.1".
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

}  // namespace convert

const char* varTypeName(VarType type) {
    switch (type) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::String: return "String";
        case VarType::Object: return "Object";
        case VarType::Boolean: return "Boolean";
        case VarType::Variant: return "Variant";
        case VarType::Byte: return "Byte";
        case VarType::LongLong: return "LongLong";
        case VarType::Array: return "Array";
        case VarType::Error: return "Error";
        case VarType::Record: return "Record";
    }
    // Reached only for values outside the named enumerators.
    return "Unknown";
}

// Maps a multi-dimensional index to a position in items, with the first dimension varying fastest.
// With bounds {lower 1, count 3} and {lower 0, count 2}, index {2, 1} gives 1 + 1*3 = 4.
size_t VariantArray::position(const std::vector<int32_t>& index) const {
    if (index.size() != bounds.size()) throw Error::runtime(err::kSubscriptOutOfRange);
    size_t flat = 0;
    size_t stride = 1;
    for (size_t d = 0; d < bounds.size(); ++d) {
        // The offset is worked out in 64 bits so that an index far below a negative lower bound
        // cannot wrap.
        int64_t offset = int64_t{index[d]} - bounds[d].lower;
        if (offset < 0 || offset >= bounds[d].count) throw Error::runtime(err::kSubscriptOutOfRange);
        flat += static_cast<size_t>(offset) * stride;
        stride *= static_cast<size_t>(bounds[d].count);
    }
    return flat;
}

// Boolean is stored as int16_t, with True as -1 and False as 0. Integer conversions therefore turn
// True into -1.
Variant::Variant(bool value) : type_(VarType::Boolean), storage_(static_cast<int16_t>(value ? -1 : 0)) {}
// A plain int becomes a Long, not an Integer.
Variant::Variant(int value) : type_(VarType::Long), storage_(static_cast<int32_t>(value)) {}
Variant::Variant(double value) : type_(VarType::Double), storage_(value) {}
Variant::Variant(std::string value) : type_(VarType::String), storage_(std::move(value)) {}
Variant::Variant(std::string_view value) : type_(VarType::String), storage_(std::string(value)) {}
Variant::Variant(const char* value) : type_(VarType::String), storage_(std::string(value)) {}
Variant::Variant(ObjectRef object) : type_(VarType::Object), storage_(std::move(object)) {}

Variant Variant::null() { return Variant(VarType::Null, std::monostate{}); }
Variant Variant::integer(int16_t value) { return Variant(VarType::Integer, value); }
Variant Variant::longValue(int32_t value) { return Variant(VarType::Long, value); }
Variant Variant::byte(uint8_t value) { return Variant(VarType::Byte, value); }
Variant Variant::longLong(int64_t value) { return Variant(VarType::LongLong, value); }
Variant Variant::single(float value) { return Variant(VarType::Single, value); }
// An Object variant with an empty reference, which is a different kind from Empty.
Variant Variant::nothing() { return Variant(VarType::Object, ObjectRef()); }
Variant Variant::missing() { return Variant(VarType::Error, static_cast<int32_t>(0x80020004u)); }
Variant Variant::record(RecordValue value) {
    return Variant(VarType::Record, std::make_shared<RecordValue>(std::move(value)));
}

Variant Variant::array(VariantArray array) {
    return Variant(VarType::Array, std::make_shared<VariantArray>(std::move(array)));
}
Variant Variant::array(std::vector<Variant> items, int32_t lowerBound, VarType elementType) {
    VariantArray a;
    a.elementType = elementType;
    // A single dimension whose element count is the size of the vector.
    a.bounds.push_back({lowerBound, static_cast<int32_t>(items.size())});
    a.items = std::move(items);
    return array(std::move(a));
}

namespace {

// "True" and "False" (without letter case, blanks around) convert to -1 and 0.
std::optional<int> booleanWord(const std::string& s) {
    std::string word = text::trim(s);
    if (text::equalsNoCase(word, "True")) return -1;
    if (text::equalsNoCase(word, "False")) return 0;
    return std::nullopt;
}

}  // namespace

// Boolean counts as numeric here; String and Empty do not, even when they would convert.
bool Variant::isNumeric() const {
    switch (type_) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::LongLong:
        case VarType::Single:
        case VarType::Double:
        case VarType::Byte:
        case VarType::Boolean: return true;
        default: return false;
    }
}

double Variant::toDouble() const {
    switch (type_) {
        case VarType::Empty: return 0;
        case VarType::Null: throw Error::runtime(err::kInvalidUseOfNull);
        case VarType::Integer:
        case VarType::Boolean: return std::get<int16_t>(storage_);
        case VarType::Long: return std::get<int32_t>(storage_);
        case VarType::LongLong: return static_cast<double>(std::get<int64_t>(storage_));
        case VarType::Byte: return std::get<uint8_t>(storage_);
        case VarType::Single: return std::get<float>(storage_);
        case VarType::Double: return std::get<double>(storage_);
        case VarType::String: {
            const std::string& s = std::get<std::string>(storage_);
            // "True" and "False" are matched before number parsing, so " true " converts to -1.
            if (auto word = booleanWord(s)) return *word;
            return convert::parseNumber(s);
        }
        default: throw Error::runtime(err::kTypeMismatch);
    }
}

// Gives integer kinds without a detour through double. Narrowing can then test the exact value,
// which matters for LongLong values above 2^53.
std::optional<int64_t> Variant::exactInteger() const {
    switch (type_) {
        case VarType::Integer:
        case VarType::Boolean: return std::get<int16_t>(storage_);
        case VarType::Long: return std::get<int32_t>(storage_);
        case VarType::LongLong: return std::get<int64_t>(storage_);
        case VarType::Byte: return std::get<uint8_t>(storage_);
        default: return std::nullopt;
    }
}

namespace {

// An integer into a smaller integer type: overflow (6) when it does not fit.
template <class Int>
Int narrowed(int64_t value) {
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        throw Error::runtime(err::kOverflow);
    return static_cast<Int>(value);
}

}  // namespace

bool Variant::toBool() const {
    if (type_ == VarType::Boolean) return std::get<int16_t>(storage_) != 0;
    // Anything not Boolean is true when its numeric value is non-zero. Empty and "0.0" are false;
    // Null and objects raise.
    return toDouble() != 0;
}

int16_t Variant::toInteger() const {
    if (auto exact = exactInteger()) return narrowed<int16_t>(*exact);
    // Non-integer kinds are rounded half to even: Double 2.5 gives 2, and String "70000"
    // overflows.
    return convert::toInteger(toDouble());
}

int32_t Variant::toLong() const {
    if (auto exact = exactInteger()) return narrowed<int32_t>(*exact);
    return convert::toLong(toDouble());
}

int64_t Variant::toLongLong() const {
    if (auto exact = exactInteger()) return *exact;
    if (type_ == VarType::String) {
        const std::string& s = std::get<std::string>(storage_);
        if (auto word = booleanWord(s)) return *word;
        return convert::parseLongLong(s);
    }
    return convert::toLongLong(toDouble());
}

uint8_t Variant::toByte() const {
    if (auto exact = exactInteger()) return narrowed<uint8_t>(*exact);
    return convert::toByte(toDouble());
}

float Variant::toSingle() const {
    if (type_ == VarType::Single) return std::get<float>(storage_);
    double d = toDouble();
    // Only finite values past the float range overflow; infinities and NaN convert as they are.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) throw Error::runtime(err::kOverflow);
    return static_cast<float>(d);
}

std::string Variant::toString() const {
    switch (type_) {
        case VarType::Empty: return "";
        case VarType::Null: throw Error::runtime(err::kInvalidUseOfNull);
        // Any non-zero Boolean storage prints as "True".
        case VarType::Boolean: return std::get<int16_t>(storage_) ? "True" : "False";
        case VarType::Integer: return std::to_string(std::get<int16_t>(storage_));
        case VarType::Long: return std::to_string(std::get<int32_t>(storage_));
        case VarType::LongLong: return std::to_string(std::get<int64_t>(storage_));
        case VarType::Byte: return std::to_string(std::get<uint8_t>(storage_));
        case VarType::Single: return convert::formatSingle(std::get<float>(storage_));
        case VarType::Double: return convert::formatDouble(std::get<double>(storage_));
        case VarType::String: return std::get<std::string>(storage_);
        default: throw Error::runtime(err::kTypeMismatch);
    }
}

ObjectRef Variant::toObject() const {
    if (type_ == VarType::Object) return std::get<ObjectRef>(storage_);
    // Empty converts to an empty object reference; every other non-object kind is a mismatch.
    if (type_ == VarType::Empty) return ObjectRef();
    throw Error::runtime(err::kTypeMismatch);
}

Variant Variant::convertTo(VarType type) const {
    switch (type) {
        case VarType::Variant: return *this;
        case VarType::Empty: return Variant();
        case VarType::Null: return null();
        case VarType::Boolean: return Variant(toBool());
        case VarType::Integer: return integer(toInteger());
        case VarType::Long: return longValue(toLong());
        case VarType::LongLong: return longLong(toLongLong());
        case VarType::Byte: return byte(toByte());
        case VarType::Single: return single(toSingle());
        case VarType::Double: return Variant(toDouble());
        case VarType::String: return Variant(toString());
        case VarType::Object: return Variant(toObject());
        case VarType::Array:
        case VarType::Record:
        case VarType::Error:
            // Arrays, records and errors convert only to their own kind.
            if (type_ != type) throw Error::runtime(err::kTypeMismatch);
            return *this;
    }
    throw Error::runtime(err::kTypeMismatch);
}

const VariantArray& Variant::array() const {
    if (type_ != VarType::Array) throw Error::runtime(err::kTypeMismatch);
    return *std::get<std::shared_ptr<VariantArray>>(storage_);
}

VariantArray& Variant::array() {
    if (type_ != VarType::Array) throw Error::runtime(err::kTypeMismatch);
    auto& shared = std::get<std::shared_ptr<VariantArray>>(storage_);
    // Arrays have value semantics: copy on the first write after a copy of the variant.
    if (shared.use_count() > 1) shared = std::make_shared<VariantArray>(*shared);
    return *shared;
}

const RecordValue& Variant::record() const {
    if (type_ != VarType::Record) throw Error::runtime(err::kTypeMismatch);
    return *std::get<std::shared_ptr<RecordValue>>(storage_);
}

RecordValue& Variant::record() {
    if (type_ != VarType::Record) throw Error::runtime(err::kTypeMismatch);
    auto& shared = std::get<std::shared_ptr<RecordValue>>(storage_);
    // Records use the same copy-on-write as arrays.
    if (shared.use_count() > 1) shared = std::make_shared<RecordValue>(*shared);
    return *shared;
}

bool Variant::operator==(const Variant& other) const {
    // Kinds must match, so Long 1 and Integer 1 compare unequal.
    if (type_ != other.type_) return false;
    if (type_ == VarType::Array) {
        const VariantArray& a = array();
        const VariantArray& b = other.array();
        if (a.elementType != b.elementType || a.bounds.size() != b.bounds.size()) return false;
        for (size_t i = 0; i < a.bounds.size(); ++i) {
            if (a.bounds[i].lower != b.bounds[i].lower || a.bounds[i].count != b.bounds[i].count) return false;
        }
        return a.items == b.items;
    }
    // Record types are compared by the identity of their RecordInfo, not by name.
    if (type_ == VarType::Record) return record().info == other.record().info && record().fields == other.record().fields;
    return storage_ == other.storage_;
}

}  // namespace zorbel
