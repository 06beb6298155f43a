#pragma once

#include "core/base/Durability.h"
#include "core/base/Failure.h"

#include <QIODevice>
#include <QString>

#include <memory>

class QFileInfo;

namespace tallivo {

// Why a file could not be written, as far as the system tells.
enum class OutputCause {
    NoSpace,
    TooLarge,
    NoRights,
    SymbolicLink,
    MissingFolder,
    Folder,
    Busy,
    ReadOnlyDisk,
    Closed,
    Other
};

OutputCause outputCause(int errnum);
// The cause in Italian, lower case, to follow a colon: "spazio su disco esaurito".
QString causeText(OutputCause cause);

// A file that could not be written. Its text names the file and the cause, unless the output has a message
// of its own.
class OutputError : public Failure {
public:
    OutputError(const QString& path, OutputCause cause);
    OutputError(const QString& path, OutputCause cause, QString text);
    OutputCause cause() const { return m_cause; }
    QString userText() const override { return m_text; }

private:
    OutputCause m_cause;
    QString m_text;
};

// A whole file (a spreadsheet, a PDF, an attachment): written into a fresh temporary file beside its name
// and renamed over it once complete and on disk, so that a failure leaves the previous file as it was and
// leaves no temporary file behind. A symbolic link at the name is refused, never followed: in a shared
// folder anyone could plant one pointing anywhere on the disk. Failures throw OutputError.
class OutputFile {
public:
    explicit OutputFile(QString path, Durability durability = Durability::Now);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The device to write into.
    QIODevice& open();
    void commit();
    // A writer found the device refusing a write: throws the reason the device kept, and the previous file
    // stays as it was.
    [[noreturn]] void abandon();

    const QString& path() const { return m_path; }
    // Whether a file stood at the name when the device was opened.
    bool replacing() const { return m_replacing; }

private:
    class Device;
    [[noreturn]] void fail(int errnum);
    void discard();
    void releaseLock();
    static void sweepStaleTemporaries(const QFileInfo& info);

    QString m_path;
    Durability m_durability;
    bool m_replacing = false;
    bool m_direct = false; // written at its own name, which nothing held before
    int m_lock = -1;       // holds the temporary file's lock until the rename
    int m_armed = -1;      // the slot in which a signal finds the temporary file
    QByteArray m_temporary;
    std::unique_ptr<Device> m_device;
};

// Refuses a symbolic link at an output name with its OutputError; nothing when the name is free or a file.
void refuseSymbolicLink(const QString& path);

} // namespace tallivo
