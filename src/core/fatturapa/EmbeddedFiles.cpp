/*
 * Names the embedded files of all of an invoice's bodies and writes them into a folder.
 * embeddedFiles gathers the files in body order. savedNames gives each one a cleaned name that no
 * earlier file's name already takes, ignoring case. existingNames and saveEmbeddedFiles both
 * recompute those names from the same list, so position i always names file i. Files already
 * present are kept unless replaceExisting is set. A write that fails is recorded and the loop goes
 * on to the next file.
 */
#include "core/fatturapa/EmbeddedFiles.h"

#include "core/attachments/Attachments.h"
#include "core/base/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tallivo::einvoice {
namespace {

// Well under the 255 bytes a name may take on common file systems, however its letters are encoded.
constexpr qsizetype kMostNameChars = 100;

// Control characters are removed, and leading dots and spaces are stripped, so no name starts
// hidden. The format is reduced to lowercase letters and digits. An empty name becomes "Allegato
// N", where N is the file's 1-based position, and the format is added only when the name has no
// dot. A 120-character name ending ".pdf" is cut to its first 96 characters plus ".pdf", 100 in
// all. An extension longer than 11 characters, dot included, is not kept.
QString cleanName(const EmbeddedFile& file, int number) {
    QString name = attachments::bareName(file.name);
    name.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    QString format = file.format.toLower();
    format.removeIf([](QChar c) { return !((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')); });
    if (name.isEmpty())
        name = QStringLiteral("Allegato %1").arg(number);
    if (!name.contains(QLatin1Char('.')) && !format.isEmpty())
        name += QLatin1Char('.') + format;
    if (name.size() > kMostNameChars) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 && name.size() - dot <= 11 ? name.mid(dot) : QString();
        name = name.left(kMostNameChars - extension.size()) + extension;
    }
    return name;
}

// When "a.pdf" or "A.PDF" is taken, "a (2).pdf" is tried, then "a (3).pdf", and so on. A name with
// no dot, or only a leading one, gets its number at the end.
QString uniqueName(const QString& name, const QSet<QString>& taken) {
    if (!taken.contains(name.toLower()))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name, extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

// A link at the path counts as no file, so it is never listed as existing nor kept.
bool holdsFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink();
}

} // namespace

std::vector<EmbeddedFile> embeddedFiles(const InvoiceDocument& document) {
    std::vector<EmbeddedFile> files;
    for (const InvoiceBody& body : document.bodies)
        files.insert(files.end(), body.attachments.begin(), body.attachments.end());
    return files;
}

QStringList savedNames(const std::vector<EmbeddedFile>& files) {
    QStringList names;
    // Names that differ only in case would be one file where names are compared without it.
    QSet<QString> taken;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString name = uniqueName(cleanName(files[i], int(i) + 1), taken);
        taken.insert(name.toLower());
        names.append(name);
    }
    return names;
}

QStringList existingNames(const std::vector<EmbeddedFile>& files, const QString& folder) {
    QStringList existing;
    for (const QString& name : savedNames(files))
        if (holdsFile(QDir(folder).filePath(name)))
            existing.append(name);
    return existing;
}

SavedFiles saveEmbeddedFiles(const std::vector<EmbeddedFile>& files, const QString& folder, bool replaceExisting) {
    SavedFiles saved;
    // Names come from the same savedNames call that existingNames uses, so the names shown to the
    // user match the names written.
    const QStringList names = savedNames(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString& name = names.at(qsizetype(i));
        const QString path = QDir(folder).filePath(name);
        if (!replaceExisting && holdsFile(path)) {
            saved.kept.append(name);
            continue;
        }
        try {
            OutputFile out(path);
            if (out.open().write(files[i].content) != files[i].content.size())
                out.abandon();
            out.commit();
            saved.written.append(name);
        } catch (const OutputError&) {
            saved.failures.push_back(std::current_exception());
        }
    }
    return saved;
}

} // namespace tallivo::einvoice
