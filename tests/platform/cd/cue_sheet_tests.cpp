/*
 * Passes cue sheet texts straight to readCueSheet and checks either the sheet it builds or the
 * error it gives. Addresses in the sheet are sectors from the start of the bin, at 75 a second,
 * with no lead-in added. A failed reading has no sheet and an error text, with the line number in
 * front. The tests match that text by a fragment.
 */
#include "platform/cd/cue_sheet.hpp"

#include <gtest/gtest.h>

namespace zorbel::cd {
namespace {

TEST(CueSheetTest, ReadsTracksIndexesAndPregaps) {
    // All of these must be accepted: a UTF-8 byte order mark, CRLF line ends, REM and PERFORMER
    // lines, lower-case keywords, and a file name with a space. A MODE1/2352 track is kept as a
    // data track, while MODE1/2048 below is refused.
    const std::string text =
        "\xEF\xBB\xBFREM GENRE Test\r\n"
        "PERFORMER \"Somebody\"\r\n"
        "file \"My Disc.bin\" binary\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    FLAGS DCP\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 MODE1/2352\r\n"
        "    INDEX 00 00:10:00\r\n"
        "    INDEX 01 00:12:00\r\n"
        "  TRACK 03 AUDIO\r\n"
        "    PREGAP 00:02:00\r\n"
        "    INDEX 01 01:00:00\r\n"
        "    INDEX 02 01:05:10\r\n";
    CueReading reading = readCueSheet(text);
    ASSERT_TRUE(reading.sheet) << reading.error;
    const CueSheet& sheet = *reading.sheet;
    EXPECT_EQ(sheet.binFile, "My Disc.bin");
    ASSERT_EQ(sheet.tracks.size(), 3u);
    EXPECT_TRUE(sheet.tracks[0].audio);
    EXPECT_FALSE(sheet.tracks[1].audio);
    // 00:10:00 and 00:12:00 are 10 * 75 = 750 and 12 * 75 = 900 sectors.
    EXPECT_EQ(sheet.tracks[1].index0, 750u);
    EXPECT_EQ(sheet.tracks[1].index1, 900u);
    // PREGAP is kept apart from the indexes: 00:02:00 is 150 sectors, and INDEX 01 stays at
    // 01:00:00 = 4500.
    EXPECT_EQ(sheet.tracks[2].pregap, 150u);
    EXPECT_EQ(sheet.tracks[2].index1, 4500u);
    // lastIndex holds the last index given, here INDEX 02 at 01:05:10 = 4500 + 5 * 75 + 10 = 4885.
    EXPECT_EQ(sheet.tracks[2].lastIndex, 4500u + 5 * 75 + 10);
    EXPECT_EQ(sheet.tracks[2].number, 3);
}

TEST(CueSheetTest, RefusesBrokenSheetsWithAMessageNamingTheFault) {
    const std::string file = "FILE \"a.bin\" BINARY\n";
    struct Case {
        std::string text;
        const char* message;
    };
    // Minutes up to 99 pass and 100 is out of range, while 99999 and -1 count as bad minutes.
    // Track numbers must rise by exactly one from 1. A track's first index, INDEX 00 included,
    // must lie after every index of the track before it.
    const Case cases[] = {
        {"", "no FILE"},
        {file, "no TRACK"},
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "TRACK before FILE"},
        {file + "FILE \"b.bin\" BINARY\n", "more than one FILE"},
        {"FILE \"a.wav\" WAVE\n", "not BINARY"},
        {"FILE \"a.bin BINARY\n", "unterminated quote"},
        {file + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", "not AUDIO"},
        {file + "TRACK 01 AUDIO\n", "no INDEX 01"},
        {file + "TRACK 01 AUDIO\nINDEX 00 00:00:00\n", "no INDEX 01"},
        {file + "TRACK 00 AUDIO\nINDEX 01 00:00:00\n", "track number 0"},
        {file + "TRACK 100 AUDIO\nINDEX 01 00:00:00\n", "out of range"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:01:00\n", "does not follow"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n", "does not follow"},
        {file + "INDEX 01 00:00:00\n", "outside a track"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", "seconds 60 out of range"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00:75\n", "frames 75 out of range"},
        {file + "TRACK 01 AUDIO\nINDEX 01 99999:00:00\n", "bad minutes"},
        {file + "TRACK 01 AUDIO\nINDEX 01 100:00:00\n", "minutes 100 out of range"},
        {file + "TRACK 01 AUDIO\nINDEX 01 -1:00:00\n", "bad minutes"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00\n", "expected mm:ss:ff"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00:00:00\n", "expected mm:ss:ff"},
        {file + "TRACK 01 AUDIO\nINDEX 999 00:00:00\n", "index number 999 out of range"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nINDEX 01 00:06:00\n", "out of order"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nINDEX 02 00:04:00\n", "goes backwards"},
        {file + "TRACK 01 AUDIO\nINDEX 02 00:04:00\n", "before INDEX 01"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:03:00\n", "overlaps track 1"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n", "overlaps track 1"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nINDEX 02 00:09:00\nTRACK 02 AUDIO\nINDEX 00 00:08:00\n"
                "INDEX 01 00:10:00\n",
         "overlaps track 1"},
        {file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n", "PREGAP must come"},
        {file + "TRACK 01 AUDIO\nINDEX 01\n", "takes 2 arguments"},
        {std::string(kMaxCueSheetBytes + 1, ' '), "larger than 1 MiB"},
    };
    // Each case must give no sheet and an error containing its fragment; on failure the full error
    // is printed.
    for (const Case& c : cases) {
        CueReading reading = readCueSheet(c.text);
        EXPECT_FALSE(reading.sheet) << c.text;
        EXPECT_NE(reading.error.find(c.message), std::string::npos) << c.text << " -> " << reading.error;
    }
}

TEST(CueSheetTest, ErrorsNameTheLine) {
    CueReading reading = readCueSheet("FILE \"a.bin\" BINARY\r\nTRACK 01 AUDIO\r\nINDEX 01 00:61:00\r\n");
    EXPECT_EQ(reading.error.rfind("line 3: ", 0), 0u) << reading.error;
}

}  // namespace
}  // namespace zorbel::cd
