#pragma once
// MediaLibrary: the jukebox's song database. One table "Music" in the file
// <application data>/MediaData/MusicDB.mdb, created on first use, and one dynamic table cursor
// on it; every row operation acts on that cursor and its current row.
//
// The table has exactly the nine columns of MusicEntry. Look-ups by file use an index on an
// expression of MediaLocation (see location_key.hpp), so finding a file never walks the table;
// files of the earlier layout, which kept a tenth key column "MediaKey", lose that column when
// they are connected, keeping every row.
//
// Each stored row reaches the disk before the member that stored it returns. For bulk stores,
// beginBatch opens a batch: the stores that follow join one transaction, which reaches the disk
// at commitBatch; a batch that is abandoned or never committed (the object ends, Connect is
// called again, the process dies) leaves none of its rows. A store that fails leaves nothing
// either: no pending row, and the cursor where it stood before the call.

#include <memory>
#include <string>

#include "frame/collection_object.hpp"
#include "frame/object.hpp"
#include "jukebox/music_entry.hpp"

namespace zorbel::db {
class Connection;
class TableCursor;
class WriteTransaction;
}  // namespace zorbel::db

namespace zorbel::jukebox {

class MediaLibrary final : public Dispatchable<MediaLibrary> {
public:
    static const ClassInfo& typeInfo();
    MediaLibrary();

    bool Connect();
    void Add(MusicEntry& newEntry);
    bool GetEntryByFile(std::string fileName, MusicEntry& entry);
    bool GoToEntry(std::string mid);
    Variant GetEntryData(std::string columnName);
    void SetEntryData(std::string columnName, Variant& newData);
    Ref<Collection> ListEntries();

    // Stores a change SetEntryData left pending on the current row now, instead of when the
    // cursor next leaves the row.
    void storePendingChanges();

    // Song batches; without a connection they do nothing.
    void beginBatch();
    void commitBatch();
    void abandonBatch();
    bool inBatch() const { return batch_ != nullptr; }

    // The database file of the current user.
    static std::string databaseFile();

private:
    ~MediaLibrary() override;
    void disconnect();
    void readEntry(MusicEntry& entry);

    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<db::WriteTransaction> batch_;  // the open batch, if any
    std::unique_ptr<db::TableCursor> cursor_;      // declared after the connection it uses
};

}  // namespace zorbel::jukebox
