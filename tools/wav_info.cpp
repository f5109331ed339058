/*
 * Describes WAVInfo as a record of nine named, typed fields and converts between the struct and a
 * generic RecordValue. The field order in wavInfoInfo is a positional contract: toValue emits the
 * values in that order and fromValue reads f[0] to f[8] in the same order. Reordering or adding a
 * field therefore means changing all three together. Long fields map to int32_t members and
 * Integer fields to int16_t.
 */
#include "tools/wav_info.hpp"

namespace zorbel::tools {

const RecordInfo& wavInfoInfo() {
    // Built once on first call and shared; RecordTraits::info and every RecordValue from toValue
    // point at this one object.
    static const RecordInfo info{"WAVInfo",
                                 {{"Riff_Format", VarType::Long},
                                  {"chunk_size", VarType::Long},
                                  {"ChunkID", VarType::Long},
                                  {"fmt", VarType::Long},
                                  {"Wave_Format", VarType::Integer},
                                  {"Channels", VarType::Integer},
                                  {"SamplesPerSecond", VarType::Long},
                                  {"AverageBytesPerSecond", VarType::Long},
                                  {"BlockAlign", VarType::Integer}}};
    return info;
}

}  // namespace zorbel::tools

namespace zorbel {

RecordValue RecordTraits<tools::WAVInfo>::toValue(const tools::WAVInfo& w) {
    return RecordValue{&tools::wavInfoInfo(),
                       {Variant::longValue(w.Riff_Format), Variant::longValue(w.chunk_size),
                        Variant::longValue(w.ChunkID), Variant::longValue(w.fmt), Variant::integer(w.Wave_Format),
                        Variant::integer(w.Channels), Variant::longValue(w.SamplesPerSecond),
                        Variant::longValue(w.AverageBytesPerSecond), Variant::integer(w.BlockAlign)}};
}

tools::WAVInfo RecordTraits<tools::WAVInfo>::fromValue(const RecordValue& value) {
    // The fields are indexed without a size check, so value must carry at least nine fields in the
    // order wavInfoInfo lists.
    const std::vector<Variant>& f = value.fields;
    tools::WAVInfo w;
    w.Riff_Format = f[0].toLong();
    w.chunk_size = f[1].toLong();
    w.ChunkID = f[2].toLong();
    w.fmt = f[3].toLong();
    w.Wave_Format = f[4].toInteger();
    w.Channels = f[5].toInteger();
    w.SamplesPerSecond = f[6].toLong();
    w.AverageBytesPerSecond = f[7].toLong();
    w.BlockAlign = f[8].toInteger();
    return w;
}

}  // namespace zorbel
