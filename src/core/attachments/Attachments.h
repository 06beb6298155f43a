#pragma once

#include "core/archive/Archive.h"
#include "core/archive/BatchJournal.h"
#include "core/base/OutputFile.h"

#include <QString>

#include <optional>

namespace tallivo::attachments {

// The three attachment slots of a record: the field of a file's name and the field of its description.
inline constexpr const char16_t* kSlots[][2] = {{u"File01", u"Desc01"}, {u"File02", u"Desc02"}, {u"File03", u"Desc03"}};

// The folder of the attached files of every card, in the program folder.
QString folderPath(const ProgramFolder& folder);
// The folder, made when missing. A link at its name (or a file) is refused, never followed: through it the program's
// files would be written wherever it points. Throws OutputError, whose text says so.
QString ensureFolder(const ProgramFolder& folder);

// A stored name as a bare file name: whatever folder part a record written elsewhere holds ("..\..\x.exe",
// "/etc/x") is dropped, so that nothing outside the attachment folder is ever opened or written.
QString bareName(const QString& stored);

// Where the attached file of that name lies.
QString filePath(const ProgramFolder& folder, const QString& name);

// True when the attachment folder already holds a file of that name.
bool isStored(const ProgramFolder& folder, const QString& name);

// Copies a chosen file into the attachment folder under its own name, creating the folder with its parents
// and replacing a stored file of that name in one step. False when the folder or the copy cannot be made, or
// a symbolic link stands at the stored name; a stored file is then left as it was.
// `durability`: Deferred for a caller that stores many files and syncs the disk once for all.
bool store(const ProgramFolder& folder, const QString& source, Durability durability = Durability::Now);

// Stores bytes already read (an imported file) under a bare name, as store() does. `replaced`, when given,
// is told whether a file of that name stood there before.
bool storeBytes(const ProgramFolder& folder, const QString& name, const QByteArray& bytes,
                Durability durability = Durability::Now, bool* replaced = nullptr);

// An original stored among the attachments: the name it got, and whether this store made it (false: a file of
// that name already held the same bytes).
struct StoredOriginal {
    QString name;
    bool created = false;
};

// "fattura.xml" -> "fattura_2.xml", "IT01_A1.xml.p7m" -> "IT01_A1_2.xml.p7m": the n-th name of a file that
// may not take its own.
QString numberedName(const QString& name, int n);

// Stores an e-invoice's original for a batch: under its own bare name when that name is free or already holds the
// same bytes, else under the first such numbered name; a file that stands at a name (another invoice's original,
// a link, a folder) is never touched. A new file is named in the batch's journal before it is made, and its
// writing to the disk is started; the batch syncs it before its commit point. Nothing, with errno set, when it
// cannot be stored.
std::optional<StoredOriginal> storeOriginal(const ProgramFolder& folder, const QString& name, const QByteArray& bytes,
                                            batchjournal::Writer& journal);

// The folder of a client or supplier card: "Cliente_" or "Fornitore_" and its record number.
QString cardFolderPath(const ProgramFolder& folder, ArchiveKind kind, const QString& number);

// Creates the card's folder with its parents when missing; throws OutputError, its text in Italian, when it
// cannot be made.
void ensureCardFolder(const QString& path);

} // namespace tallivo::attachments
