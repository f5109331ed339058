/*
 * Checks how disc addresses become text and text becomes addresses in the three time formats. The
 * table of contents is built by hand and completed by computeLengths.
 */
#include "platform/cd/cd_time.hpp"

#include <gtest/gtest.h>

namespace zorbel::cd {
namespace {

Toc threeTracks() {
    Toc toc;
    // Tracks start at 150, 4650 and 22650 and the lead-out is at 30000, so track 1 is 4500 sectors
    // (one minute) long and track 3 is 7350 (1:38:00).
    toc.tracks = {{1, true, 150, 0}, {2, true, 4650, 0}, {3, true, 22650, 0}};
    toc.leadOut = 30000;
    computeLengths(toc);
    return toc;
}

TEST(CdTimeTest, PositionsAndLengthsInTheThreeFormats) {
    const Toc toc = threeTracks();
    struct Case {
        uint32_t address;
        TimeFormat format;
        const char* text;
    };
    // Milliseconds and MSF count from address 0, not from 150: 4651 * 1000 / 75 = 62013.3 gives
    // 62013. TMSF counts from the start of the track holding the address, and an address before
    // track 1 shows as track 1 at zero.
    const Case cases[] = {
        {150, TimeFormat::Milliseconds, "2000"},  {4651, TimeFormat::Milliseconds, "62013"},
        {150, TimeFormat::Msf, "00:02:00"},       {22650 + 74, TimeFormat::Msf, "05:02:74"},
        {150, TimeFormat::Tmsf, "01:00:00:00"},   {4650 + 76, TimeFormat::Tmsf, "02:00:01:01"},
        {30000, TimeFormat::Tmsf, "03:01:38:00"}, {0, TimeFormat::Tmsf, "01:00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatPosition(c.address, c.format, toc), c.text) << c.address;
    // A length belongs to no track, so Tmsf prints it the same way as MSF.
    EXPECT_EQ(formatLength(4500, TimeFormat::Milliseconds), "60000");
    EXPECT_EQ(formatLength(4500, TimeFormat::Msf), "01:00:00");
    EXPECT_EQ(formatLength(4500, TimeFormat::Tmsf), "01:00:00");
    EXPECT_EQ(formatMsf(99 * 4500 + 59 * 75 + 74), "99:59:74");
}

TEST(CdTimeTest, ParsesPositionTextsAndRefusesOthers) {
    const Toc toc = threeTracks();
    struct Case {
        const char* text;
        TimeFormat format;
        std::optional<uint32_t> address;
    };
    // Parsing milliseconds rounds down: 62013 * 75 / 1000 = 4650.98 gives 4650. Trailing fields
    // that are left out read as zero, so "1" in MSF is one minute and "2" in TMSF is track 2's
    // start. Track numbers must exist on the disc.
    const Case cases[] = {
        {"2000", TimeFormat::Milliseconds, 150},
        {"62013", TimeFormat::Milliseconds, 4650},
        {"00:02:00", TimeFormat::Msf, 150},
        {"1", TimeFormat::Msf, 4500},
        {"1:2", TimeFormat::Msf, 4650},
        {"2", TimeFormat::Tmsf, 4650},
        {"3:00:01:01", TimeFormat::Tmsf, 22650 + 76},
        {"4", TimeFormat::Tmsf, std::nullopt},
        {"0", TimeFormat::Tmsf, std::nullopt},
        {"00:60:00", TimeFormat::Msf, std::nullopt},
        {"00:00:75", TimeFormat::Msf, std::nullopt},
        {"1:2:3:4", TimeFormat::Msf, std::nullopt},
        {"1:2:3:4:5", TimeFormat::Tmsf, std::nullopt},
        {"1::3", TimeFormat::Msf, std::nullopt},
        {"", TimeFormat::Msf, std::nullopt},
        {"-5", TimeFormat::Milliseconds, std::nullopt},
        {"12a", TimeFormat::Milliseconds, std::nullopt},
        {"99999999999", TimeFormat::Milliseconds, std::nullopt},
        {"1234:00:00", TimeFormat::Msf, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parsePosition(c.text, c.format, toc), c.address) << c.text;
}

}  // namespace
}  // namespace zorbel::cd
