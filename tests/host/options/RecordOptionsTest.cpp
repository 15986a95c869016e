/*
 * Tests the options for a record cut into segment files: the folder, the segment length, the file
 * format and the station code. They are checked together, because the others make sense only with
 * a folder and a station only with miniSEED. The outcome is a record, a fault with a message, or
 * neither when nothing was given.
 */
#include "host/options/RecordOptions.h"

#include "support/Programs.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordOptions, ReadsTheSegmentFormatAndStation) {
    ScratchFolder scratch;
    // This folder does not exist yet, which is no fault.
    const std::string folder = (scratch / "new").string();
    std::string error;
    const auto record = checkSegmentedRecord(folder, "10m", "mseed", "GE.ABC12.00.HHZ", error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->segmentSeconds, 600);
    EXPECT_EQ(record->format, RecordFormat::Mseed);
    EXPECT_EQ(record->station, (StationCode{"GE", "ABC12", "00", "HHZ"}));
    // With the segment left empty, the length is an hour.
    EXPECT_EQ(checkSegmentedRecord(folder, "", "", "", error)->segmentSeconds, 3600);
    // Two dots in a row leave the location empty, but it still counts as one of the four fields.
    EXPECT_EQ(parseStationCode("X.S..BHZ", error), (StationCode{"X", "S", "", "BHZ"}));
    // Not given at all: nothing, and no fault.
    EXPECT_FALSE(checkSegmentedRecord("", "", "", "", error));
    EXPECT_EQ(error, "");
}

TEST(RecordOptions, RefusesWhatCannotBeWrittenOrNamed) {
    ScratchFolder scratch;
    const std::string folder = (scratch / "d").string();
    const std::string file = (scratch / "file").string();
    // A plain file where a folder is wanted gives two faults: it is not a folder itself, and no
    // folder can be made below it.
    std::ofstream(file) << "x";
    struct Case {
        std::string folder, segment, format, station, message;
    };
    // Segments must cut a day evenly: its 1440 minutes do not divide by 7, 30 seconds is no whole
    // minute, and two days is longer than the day to be divided. In the stations, XX.STA.0..BHZ
    // splits into XX, STA, 0, an empty field and BHZ, which is five fields, whereas XX.STA.0.BHZ
    // has four and fails on its one-character location.
    const Case cases[] = {
        {"", "1h", "", "", "--segment says how to write --record-dir, which is not given"},
        {"", "", "csv", "", "--record-format says how to write --record-dir, which is not given"},
        {file, "", "", "", "--record-dir '" + file + "' is not a folder"},
        {file + "/below", "", "", "", "--record-dir '" + file + "/below' cannot be written"},
        {folder, "7m", "", "", "--segment '7m' is not whole minutes that a day divides into"},
        {folder, "30s", "", "", "--segment '30s' is not whole minutes"},
        {folder, "2d", "", "", "--segment '2d' is not whole minutes"},
        {folder, "1h", "flac", "", "--record-format 'flac' is not wav, csv or mseed"},
        {folder, "", "wav", "XX.STA..BHZ", "--station names miniSEED records"},
        {folder, "", "mseed", "XX.STA.BHZ", "--station 'XX.STA.BHZ' is not NET.STA.LOC.CHA"},
        {folder, "", "mseed", "A.B.C.D.E", "has more than four fields"},
        {folder, "", "mseed", "XXX.STA..BHZ",
         "has a network of 3 characters; miniSEED takes 1 to 2"},
        {folder, "", "mseed", "XX.STATION..BHZ", "has a station of 7 characters"},
        {folder, "", "mseed", "XX.STA.0..BHZ", "more than four fields"},
        {folder, "", "mseed", "XX.STA.0.BHZ",
         "has a location of 1 characters; miniSEED takes none or 2"},
        {folder, "", "mseed", "XX.STA..BH", "has a channel of 2 characters; miniSEED takes 3"},
        {folder, "", "mseed", "XX.sta..BHZ",
         "has 's' in its station; miniSEED takes A to Z and 0 to 9"},
    };
    for (const Case& fault : cases) {
        std::string error;
        EXPECT_FALSE(
            checkSegmentedRecord(fault.folder, fault.segment, fault.format, fault.station, error));
        // A row may give just part of the message, so it is searched for rather than compared
        // whole.
        EXPECT_NE(error.find(fault.message), std::string::npos) << error;
        // The message must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

} // namespace
