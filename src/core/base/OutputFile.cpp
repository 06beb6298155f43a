#include "core/base/OutputFile.h"

#include "core/base/Hold.h"
#include "core/base/Interrupts.h"
#include "core/base/SystemFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tallivo {

OutputCause outputCause(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return OutputCause::NoSpace;
    case EFBIG:
        return OutputCause::TooLarge;
    case EACCES:
    case EPERM:
        return OutputCause::NoRights;
    case ELOOP:
        return OutputCause::SymbolicLink;
    case ENOENT:
    case ENOTDIR:
        return OutputCause::MissingFolder;
    case EISDIR:
        return OutputCause::Folder;
    case EBUSY:
    case ETXTBSY:
        return OutputCause::Busy;
    case EROFS:
        return OutputCause::ReadOnlyDisk;
    case EPIPE:
        return OutputCause::Closed;
    default:
        return OutputCause::Other;
    }
}

QString causeText(OutputCause cause) {
    switch (cause) {
    case OutputCause::NoSpace:
        return QStringLiteral("spazio su disco esaurito");
    case OutputCause::TooLarge:
        return QStringLiteral("file troppo grande");
    case OutputCause::NoRights:
        return QStringLiteral("mancano i privilegi di scrittura nella cartella");
    case OutputCause::SymbolicLink:
        return QStringLiteral("il nome è un collegamento simbolico, che per sicurezza non viene seguito");
    case OutputCause::MissingFolder:
        return QStringLiteral("la cartella non esiste");
    case OutputCause::Folder:
        return QStringLiteral("al posto del file c'è una cartella");
    case OutputCause::Busy:
        return QStringLiteral("il file è in uso da un altro programma");
    case OutputCause::ReadOnlyDisk:
        return QStringLiteral("il disco è protetto in scrittura");
    case OutputCause::Closed:
        return QStringLiteral("la destinazione è stata chiusa");
    case OutputCause::Other:
        break;
    }
    return QStringLiteral("errore di scrittura");
}

OutputError::OutputError(const QString& path, OutputCause cause)
    : OutputError(path, cause,
                  QStringLiteral("Attenzione: impossibile scrivere il file \"%1\": %2.")
                      .arg(QFileInfo(path).fileName(), causeText(cause))) {}

OutputError::OutputError(const QString& path, OutputCause cause, QString text)
    : Failure(lcOutput(), QStringLiteral("%1: %2").arg(path, causeText(cause))), m_cause(cause),
      m_text(std::move(text)) {}

// Writes straight to the temporary file's descriptor through a buffer, keeping the system's reason for the
// first failure, which QFile would turn into an English text.
class OutputFile::Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~Device() override { closeDescriptor(); }

    int fd() const { return m_fd; }
    int failure() const { return m_errno; }
    bool flushBuffer() {
        const char* at = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && !m_errno) {
            const ssize_t n = ::write(m_fd, at, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_errno = n == 0 ? ENOSPC : errno;
                break;
            }
            at += n;
            left -= n;
        }
        m_buffer.resize(0);
        return !m_errno;
    }
    bool closeDescriptor() {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        if (!ok && !m_errno)
            m_errno = errno;
        m_fd = -1;
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (m_errno)
            return -1;
        m_buffer.append(data, qsizetype(length));
        if (m_buffer.size() >= kBufferBytes && !flushBuffer())
            return -1;
        return length;
    }

private:
    static constexpr qsizetype kBufferBytes = 256 * 1024;
    int m_fd;
    int m_errno = 0;
    QByteArray m_buffer;
};

void refuseSymbolicLink(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        throw OutputError(path, OutputCause::SymbolicLink);
}

OutputFile::OutputFile(QString path, Durability durability) : m_path(std::move(path)), m_durability(durability) {}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (m_device)
        m_device->closeDescriptor();
    m_device.reset();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    releaseLock();
    interrupts::disarmOutput(m_armed);
    m_armed = -1;
}

void OutputFile::releaseLock() {
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

// Temporary files of this name that a killed process left: no live writer holds their lock, which a writer
// takes when it creates its temporary file and keeps until the rename.
void OutputFile::sweepStaleTemporaries(const QFileInfo& info) {
    // The folder's names read as they are, compared as bytes: no pattern compiled for every file written.
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = '.' + QFile::encodeName(info.fileName()) + '.';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name.size() > prefix.size() + 4 && name.startsWith(prefix) && name.endsWith(".tmp"))
            stale.emplace_back(name.toByteArray());
    }
    ::closedir(dir);
    for (const QByteArray& name : stale) {
        const QByteArray path = folder + '/' + name;
        // Never through a link, and never waiting on a pipe planted at such a name.
        const int fd = systemfile::openNoLink(path, O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

void OutputFile::fail(int errnum) {
    discard();
    throw OutputError(m_path, outputCause(errnum));
}

QIODevice& OutputFile::open() {
    discard();
    const QByteArray target = QFile::encodeName(m_path);
    // A new file among many (an import's attachments, synced later all at once) is created at its own name,
    // exclusively: nothing stood there, and on a failure it is removed. Saves a rename and a look at the name
    // per file; whatever stands at the name (a link too) makes it a replacement.
    m_replacing = false;
    m_direct = m_durability == Durability::Deferred;
    if (m_direct) {
        const int fd = systemfile::openNoLink(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            m_temporary = target;
            m_device = std::make_unique<Device>(fd);
            return *m_device;
        }
        if (errno != EEXIST)
            fail(errno);
        m_direct = false;
    }
    struct stat st {};
    const bool replacing = ::lstat(target.constData(), &st) == 0;
    m_replacing = replacing;
    if (replacing && S_ISLNK(st.st_mode))
        throw OutputError(m_path, OutputCause::SymbolicLink);
    if (replacing && S_ISDIR(st.st_mode))
        fail(EISDIR);
    const QFileInfo info(m_path);
    sweepStaleTemporaries(info);
    // A fresh name that nobody else can have opened or planted: created here, never followed.
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_temporary = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = systemfile::openNoLink(m_temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int cause = errno;
            m_temporary.clear();
            fail(cause);
        }
    }
    if (fd < 0) {
        m_temporary.clear();
        fail(EEXIST);
    }
    if (replacing && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777); // the replacement keeps the permissions the user gave the file
    // Alive until renamed: no sweep removes it. The lock rides on a second handle, which outlives the closing of
    // the first before the rename.
    m_lock = ::dup(fd);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
    m_armed = interrupts::armOutput(m_temporary); // a signal removes it
    m_device = std::make_unique<Device>(fd);
    return *m_device;
}

void OutputFile::abandon() {
    fail(m_device && m_device->failure() ? m_device->failure() : EIO);
}

void OutputFile::commit() {
    if (!m_device)
        fail(EBADF);
    const bool now = m_durability == Durability::Now;
    const bool synced = now || m_durability == Durability::Named;
    if (!m_device->flushBuffer() || (synced && !systemfile::syncFile(m_device->fd())) || !m_device->closeDescriptor())
        fail(m_device->failure() ? m_device->failure() : errno);
    // A link planted while the file was written is refused too; rename would only have replaced the link.
    if (!m_direct) {
        hold::at("output");
        refuseSymbolicLink(m_path);
        if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
            fail(errno);
    }
    m_temporary.clear();
    m_device.reset();
    releaseLock();
    interrupts::disarmOutput(m_armed);
    m_armed = -1;
    if (!now)
        return;
    (void)systemfile::syncFolder(QFileInfo(m_path).absolutePath());
}

} // namespace tallivo
