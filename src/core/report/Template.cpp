/*
 * Reads a report template from JSON into a Template, strictly: each object's keys are checked
 * against what its reader knows, each measure against its bounds, and each object kind, band kind
 * and picture against what exists, every fault thrown as a ReportError naming where it lies.
 * parseTemplate reads the root, then the page's size, orientation and margins, then the page's
 * objects and each band with its own objects through object(). loadTemplate reads a template from
 * the resources and hands its bytes to parseTemplate. lineHeightOf gives the spacing between a
 * memo's lines.
 */
#include "core/report/Template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tallivo::report {
namespace {

// A key the reader does not know is a fault of the template (a typo would otherwise pass unseen).
void onlyKnownKeys(const QJsonObject& o, std::initializer_list<const char*> known, const QString& where) {
    for (const QString& key : o.keys()) {
        bool found = false;
        for (const char* k : known)
            found = found || key == QLatin1String(k);
        if (!found)
            throw ReportError(
                QStringLiteral("Modello di stampa non valido: chiave sconosciuta \"%1\" in %2.").arg(key, where));
    }
}

// A measure of the template (millimetres, or points for a font): one no page could hold, or a font of no
// size, is a fault of the template, so that the layout never divides by nothing or counts past its integers.
double measure(const QJsonObject& o, const char* key, double fallback, double least, double most,
               const QString& where) {
    const double value = o.value(QLatin1String(key)).toDouble(fallback);
    // The test is a negated conjunction so that NaN, which fails every comparison, is refused too;
    // an absent or non-numeric key takes `fallback`, which is checked like any other value.
    if (!(value >= least && value <= most))
        throw ReportError(QStringLiteral("Modello di stampa non valido: \"%1\" di %2 vale %3, fuori dai limiti.")
                              .arg(QLatin1String(key), where)
                              .arg(value));
    return value;
}

constexpr double kMostMillimetres = 10000; // ten metres: no page comes near

QColor colour(const QJsonValue& v) {
    // A string that names no colour gives an invalid QColor, which means none, as a missing key
    // does.
    return v.isString() ? QColor(v.toString()) : QColor();
}

Qt::Alignment alignment(const QJsonObject& o) {
    Qt::Alignment a;
    const QString h = o.value(QLatin1String("align")).toString(QStringLiteral("left"));
    // Only the values themselves are not checked: any value other than "center" or "right", a
    // misspelt one included, gives left, and valign falls back to top the same way.
    a |= h == QLatin1String("center") ? Qt::AlignHCenter : h == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
    const QString v = o.value(QLatin1String("valign")).toString(QStringLiteral("top"));
    a |= v == QLatin1String("center")   ? Qt::AlignVCenter
         : v == QLatin1String("bottom") ? Qt::AlignBottom
                                        : Qt::AlignTop;
    return a;
}

ReportObject object(const QJsonObject& o) {
    ReportObject r;
    const QString type = o.value(QLatin1String("type")).toString();
    onlyKnownKeys(o, {"type",   "name",        "x",           "y",          "w",    "h",     "fill",
                      "stroke", "strokeWidth", "font",        "size",       "bold", "color", "align",
                      "valign", "wrap",        "expressions", "lineHeight", "text", "image"},
                  QStringLiteral("oggetto \"%1\"").arg(o.value(QLatin1String("name")).toString()));
    if (type == QLatin1String("memo"))
        r.kind = ObjectKind::Memo;
    else if (type == QLatin1String("line"))
        r.kind = ObjectKind::Line;
    else if (type == QLatin1String("rect"))
        r.kind = ObjectKind::Rectangle;
    else if (type == QLatin1String("picture"))
        r.kind = ObjectKind::Picture;
    else
        throw ReportError(QStringLiteral("Oggetto di tipo sconosciuto nel modello di stampa: \"%1\".").arg(type));
    r.name = o.value(QLatin1String("name")).toString();
    const QString where = QStringLiteral("oggetto \"%1\"").arg(r.name);
    r.x = measure(o, "x", 0, -kMostMillimetres, kMostMillimetres, where);
    r.y = measure(o, "y", 0, -kMostMillimetres, kMostMillimetres, where);
    r.width = measure(o, "w", 0, 0, kMostMillimetres, where);
    r.height = measure(o, "h", 0, 0, kMostMillimetres, where);
    r.fill = colour(o.value(QLatin1String("fill")));
    r.stroke = colour(o.value(QLatin1String("stroke")));
    // A line without a stroke colour would show nothing, so it gets black; a rectangle without one
    // keeps no outline.
    if (r.kind == ObjectKind::Line && !r.stroke.isValid())
        r.stroke = Qt::black;
    r.strokeWidth = measure(o, "strokeWidth", 0.2, 0, 100, where);
    r.font = o.value(QLatin1String("font")).toString(QStringLiteral("Arial"));
    // The floor of half a point keeps lineHeightOf above zero: at 0.5 pt it gives about 0.21 mm.
    r.pointSize = measure(o, "size", 10, 0.5, 500, where);
    r.bold = o.value(QLatin1String("bold")).toBool();
    // An absent key keeps black, but a "color" that is present and not a string gives an invalid
    // colour.
    r.color = o.contains(QLatin1String("color")) ? colour(o.value(QLatin1String("color"))) : QColor(Qt::black);
    r.align = alignment(o);
    r.wordWrap = o.value(QLatin1String("wrap")).toBool();
    r.expressions = o.value(QLatin1String("expressions")).toBool();
    r.lineHeight = measure(o, "lineHeight", 0, 0, kMostMillimetres, where); // 0: from the font
    const QString text = o.value(QLatin1String("text")).toString();
    // An empty or missing text leaves no lines rather than one empty line; "a\nb" gives two.
    if (!text.isEmpty())
        r.lines = text.split(QLatin1Char('\n'));
    r.image = o.value(QLatin1String("image")).toString();
    // The picture's resource is checked here, so a template naming an absent image fails as it
    // loads.
    if (r.kind == ObjectKind::Picture && !QFile::exists(QStringLiteral(":/images/") + r.image))
        throw ReportError(QStringLiteral("Modello di stampa non valido: immagine \"%1\" mancante.").arg(r.image));
    return r;
}

std::vector<ReportObject> objects(const QJsonValue& list) {
    std::vector<ReportObject> out;
    // An element that is not an object reads as an empty one and fails as an object of unknown
    // type ""; a value that is not an array gives no objects.
    for (const QJsonValue& v : list.toArray())
        out.push_back(object(v.toObject()));
    return out;
}

} // namespace

Template parseTemplate(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw ReportError(QStringLiteral("Modello di stampa non valido: %1.").arg(error.errorString()));
    const QJsonObject root = doc.object();
    onlyKnownKeys(root, {"name", "author", "page", "objects", "bands"}, QStringLiteral("modello"));
    Template t;
    t.name = root.value(QLatin1String("name")).toString();
    t.author = root.value(QLatin1String("author")).toString();
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    onlyKnownKeys(page, {"width", "height", "orientation", "margins"}, QStringLiteral("pagina"));
    // A missing page keeps 210 by 297 mm; each side must be at least 1 mm.
    t.pageWidth = measure(page, "width", 210, 1, kMostMillimetres, QStringLiteral("pagina"));
    t.pageHeight = measure(page, "height", 297, 1, kMostMillimetres, QStringLiteral("pagina"));
    // Any orientation other than "landscape", or none, is portrait.
    t.landscape = page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    const QJsonArray margins = page.value(QLatin1String("margins")).toArray();
    // Margins come only from an array of exactly four, in the order left, top, right, bottom; any
    // other count keeps the defaults of 10 mm a side.
    if (margins.size() == 4) {
        double* sides[] = {&t.marginLeft, &t.marginTop, &t.marginRight, &t.marginBottom};
        for (int i = 0; i < 4; ++i)
            *sides[i] = measure(QJsonObject{{QStringLiteral("margine"), margins[i]}}, "margine", 0, 0, kMostMillimetres,
                                QStringLiteral("pagina"));
    }
    t.objects = objects(root.value(QLatin1String("objects")));
    // Bands keep their order in the file, which is the order the layout meets them in.
    for (const QJsonValue& v : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject b = v.toObject();
        Band band;
        band.name = b.value(QLatin1String("name")).toString();
        // The name is read before the keys are checked so that the error can name the band.
        onlyKnownKeys(b, {"name", "kind", "height", "split", "keepWithNext", "newPage", "objects"},
                      QStringLiteral("banda \"%1\"").arg(band.name));
        const QString kind = b.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("title"))
            band.kind = BandKind::Title;
        else if (kind == QLatin1String("footer"))
            band.kind = BandKind::Footer;
        else if (kind == QLatin1String("master"))
            band.kind = BandKind::Master;
        else if (kind == QLatin1String("detail"))
            band.kind = BandKind::Detail;
        else if (kind == QLatin1String("pageFooter"))
            band.kind = BandKind::PageFooter;
        else
            throw ReportError(QStringLiteral("Modello di stampa non valido: banda \"%1\" di tipo sconosciuto \"%2\".")
                                  .arg(band.name, kind));
        band.height = measure(b, "height", 0, 0, kMostMillimetres, QStringLiteral("banda \"%1\"").arg(band.name));
        band.split = b.value(QLatin1String("split")).toBool();
        band.keepWithNext = b.value(QLatin1String("keepWithNext")).toBool();
        band.newPage = b.value(QLatin1String("newPage")).toBool();
        band.objects = objects(b.value(QLatin1String("objects")));
        t.bands.push_back(std::move(band));
    }
    return t;
}

double Template::lineHeightOf(const ReportObject& memo) {
    if (memo.lineHeight > 0)
        return memo.lineHeight;
    // Without a height of its own, 1.2 times the font size, points turned into millimetres at 72
    // an inch: 10 pt gives 10 × 1.2 × 25.4 / 72 ≈ 4.23 mm.
    return memo.pointSize * 1.2 * 25.4 / 72.0;
}

Template loadTemplate(const QString& name) {
    QFile file(QStringLiteral(":/reports/") + name + QStringLiteral(".json"));
    // A name with no resource behind it is a ReportError naming the template, not an empty parse.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Modello di stampa mancante: \"%1\".").arg(name));
    return parseTemplate(file.readAll());
}

} // namespace tallivo::report
