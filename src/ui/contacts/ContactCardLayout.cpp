#include "ui/contacts/ContactCard.h"

#include "ui/widgets/FocusFrame.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>

namespace tallivo {
namespace {

// Design geometry of the 995 × 692 content panel: the sections on the left, the command column and
// the navigation strip on the right, the status strip along the bottom left.
constexpr int kLeftWidth = 798;
constexpr int kSectionsHeight = 656;
constexpr int kColumnX = 806;
constexpr int kColumnWidth = 189;
constexpr int kColumnHeight = 628;
constexpr int kBottomY = 664;

// Inside a section band.
constexpr int kSquare = 52;
constexpr int kSquareX = 8;
constexpr int kIcon = 36;
constexpr int kFieldsX = 76;
constexpr int kFieldsRight = 12;
constexpr int kPadTop = 8;
constexpr int kPadBottom = 4;
constexpr int kRowPitch = 50;
constexpr int kLabelHeight = 16;
constexpr int kEditTop = 21;
constexpr int kEditHeight = 24;
constexpr int kGap = 12;
constexpr int kSmallButton = 24;
constexpr int kSmallGap = 4;
// The notes section keeps this much on its right for the check box and the folder command.
constexpr int kNotesAside = 212;

const QColor kNavy(0x1F, 0x3A, 0x68);
const QColor kBand(0xE3, 0xEE, 0xF9);
const QColor kBandBorder(0xA9, 0xC6, 0xE3);
const QColor kSteelBlue(0x46, 0x82, 0xB4);

// The small buttons beside the fields; the same on both cards.
struct Adornment {
    const char* field;
    const char* button;
    const char* svg;
};
constexpr Adornment kAdornments[] = {
    {"txtEmail", "btnEmail", "btn_email.svg"},    {"txtCodFisc", "btnCodFisc", "btn_verifica.svg"},
    {"txtCarta", "btnCarta", "btn_verifica.svg"}, {"txtPartitaIva", "btnPartitaIva", "btn_verifica.svg"},
    {"txtIban", "btnIban", "btn_verifica.svg"},
};

const Adornment* adornmentOf(const QString& field) {
    for (const Adornment& a : kAdornments)
        if (field == QLatin1String(a.field))
            return &a;
    return nullptr;
}

// Left of the e-mail field sits the at-sign picture.
bool hasLeadingIcon(const QString& field) {
    return field == QLatin1String("txtEmail");
}

int fieldSpan(const FieldSpec& f, int editWidth) {
    return (hasLeadingIcon(f.control) ? kSmallButton + kSmallGap : 0) + editWidth +
           (adornmentOf(f.control) ? kSmallGap + kSmallButton : 0);
}

QPixmap svgPixmap(const QString& svg, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/") + svg);
    QPainter p(&pixmap);
    renderer.render(&p);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QLabel* picture(const QString& name, const QString& svg, QRect geometry, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(svgPixmap(svg, std::min(geometry.width(), geometry.height()), parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

int bandHeight(int rows) {
    return kPadTop + rows * kRowPitch + kPadBottom;
}

int rowsOf(const SectionSpec& s) {
    int rows = 0;
    for (const FieldSpec& f : s.fields)
        rows = std::max(rows, f.row + 1);
    return rows;
}

} // namespace

template <class W> W* ContactCard::add(W* widget, const QString& name) {
    widget->setObjectName(name);
    m_controls.insert(name, widget);
    return widget;
}

PictureButton* ContactCard::button(const QString& name, const QString& svg, const QString& caption, QRect geometry,
                                   QWidget* parent) {
    const auto style = caption.isEmpty() ? PictureButton::Style::Picture : PictureButton::Style::Command;
    auto* b = new PictureButton(name, svg, caption, style, parent);
    b->setGeometry(geometry);
    m_controls.insert(name, b);
    return b;
}

void ContactCard::buildLayout() {
    QWidget* pan = panContainer();
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    pan->setFont(font);

    int totalBands = 0;
    for (const SectionSpec& s : m_profile.sections)
        totalBands += bandHeight(rowsOf(s));
    const int spacing = (kSectionsHeight - totalBands) / int(m_profile.sections.size() - 1);
    int y = 0;
    for (int i = 0; i < int(m_profile.sections.size()); ++i) {
        const SectionSpec& s = m_profile.sections[i];
        const int h = bandHeight(rowsOf(s));
        buildSection(i, s, QRect(0, y, kLeftWidth, h));
        y += h + spacing;
    }

    // The attachments travel with the card in hidden labels.
    for (const char* name : {"lblFile01", "lblFile02", "lblFile03", "lblDesc01", "lblDesc02", "lblDesc03"})
        add(new QLabel(pan), QLatin1String(name))->hide();

    buildCommands();
    buildStatusLine();
}

void ContactCard::buildSection(int index, const SectionSpec& section, QRect band) {
    const QString n = QString::number(index + 1);
    auto* shp = new Panel(QStringLiteral("shpSezione") + n, kBand, panContainer(), kBandBorder, 8);
    shp->setGeometry(band);
    QPalette palette = shp->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    shp->setPalette(palette);
    auto* square = new Panel(QStringLiteral("shpIcona") + n, Qt::white, shp, kBandBorder, 6);
    square->setGeometry(kSquareX, (band.height() - kSquare) / 2, kSquare, kSquare);
    const int inset = (kSquare - kIcon) / 2;
    picture(QStringLiteral("imgSezione") + n, section.icon, QRect(inset, inset, kIcon, kIcon), square);

    const bool notes = index == 4;
    const int areaWidth = band.width() - kFieldsX - kFieldsRight - (notes ? kNotesAside : 0);
    const int rows = rowsOf(section);
    for (int row = 0; row < rows; ++row) {
        std::vector<const FieldSpec*> fields;
        int fixed = 0;
        int fills = 0;
        for (const FieldSpec& f : section.fields) {
            if (f.row != row)
                continue;
            fields.push_back(&f);
            fixed += fieldSpan(f, f.width);
            fills += f.width == 0 ? 1 : 0;
        }
        fixed += kGap * int(fields.size() - 1);
        const int fill = fills ? (areaWidth - fixed) / fills : 0;

        const int top = kPadTop + row * kRowPitch;
        int x = kFieldsX;
        for (const FieldSpec* f : fields) {
            const int width = f->width ? f->width : fill;
            auto* label = new QLabel(f->label, shp);
            label->setObjectName(QStringLiteral("lbl") + f->control.mid(3));
            label->setGeometry(x, top, fieldSpan(*f, width), kLabelHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            if (hasLeadingIcon(f->control)) {
                icoEmail = picture(QStringLiteral("icoEmail"), QStringLiteral("at.svg"),
                                   QRect(x, top + kEditTop, kSmallButton, kSmallButton), shp);
                m_controls.insert(icoEmail->objectName(), icoEmail);
                x += kSmallButton + kSmallGap;
            }
            QWidget* control;
            if (f->rule == InputRule::Province) {
                auto* combo = add(new QComboBox(shp), f->control);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCompleter(nullptr); // the list only offers choices: typing completes nothing
                combo->setMaxVisibleItems(16);
                combo->addItems(provinceCodes());
                combo->setCurrentIndex(-1);
                if (f->maxLength > 0)
                    combo->lineEdit()->setMaxLength(f->maxLength);
                control = combo;
            } else {
                auto* edit = add(new QLineEdit(shp), f->control);
                edit->setMaxLength(f->maxLength);
                control = edit;
            }
            control->setGeometry(x, top + kEditTop, width, kEditHeight);
            FocusFrame::attach(control);
            x += width;
            if (const Adornment* a = adornmentOf(f->control)) {
                button(QLatin1String(a->button), QLatin1String(a->svg), QString(),
                       QRect(x + kSmallGap, top + kEditTop, kSmallButton, kSmallButton), shp);
                x += kSmallGap + kSmallButton;
            }
            x += kGap;
        }
    }

    if (notes) {
        const int asideX = band.width() - kFieldsRight - kNotesAside + kGap;
        const int asideWidth = kNotesAside - kGap;
        chkRicontatta = add(new QCheckBox(QStringLiteral("Da ricontattare"), shp), QStringLiteral("chkRicontatta"));
        chkRicontatta->setGeometry(asideX + 4, kPadTop + kEditTop, asideWidth - 4, kEditHeight);
        QFont bold = chkRicontatta->font();
        bold.setBold(true);
        chkRicontatta->setFont(bold);
        cmdAssocia =
            button(QStringLiteral("cmdAssocia"), QStringLiteral("cartella.svg"), QStringLiteral("CARTELLA ASSOCIATA"),
                   QRect(asideX, kPadTop + kRowPitch + kEditTop - 8, asideWidth, kEditHeight + 14), shp);
    }
}

void ContactCard::buildCommands() {
    QWidget* pan = panContainer();
    auto* column = new Panel(QStringLiteral("shpComandi"), Qt::white, pan, kBandBorder, 8);
    column->setGeometry(kColumnX, 0, kColumnWidth, kColumnHeight);
    struct Command {
        PictureButton** member;
        const char* name;
        const char* svg;
        const char* caption;
    };
    const Command commands[] = {
        {&cmdNuovo, "cmdNuovo", "cmd_nuovo.svg", "Nuovo"},
        {&cmdDuplica, "cmdDuplica", "cmd_duplica.svg", "Duplica"},
        {&cmdFile, "cmdFile", "cmd_allega.svg", "Allega file"},
        {&cmdSalva, "cmdSalva", "cmd_salva.svg", "Salva"},
        {&cmdTrova, "cmdTrova", "cmd_trova.svg", "Trova"},
        {&cmdAnteprima, "cmdAnteprima", "cmd_anteprima.svg", "Anteprima"},
        {&cmdStampa, "cmdStampa", "cmd_stampa.svg", "Stampa"},
        {&cmdPDF, "cmdPDF", "cmd_pdf.svg", "Crea PDF"},
        {&cmdRicontatta, "cmdRicontatta", "cmd_ricontatta.svg", "Da ricontattare"},
        {&cmdEsporta, "cmdEsporta", "cmd_esporta.svg", "Esporta archivio"},
        {&cmdGuida, "cmdGuida", "cmd_guida.svg", "Guida"},
        {&cmdEsci, "cmdEsci", "cmd_esci.svg", "Esci"},
    };
    constexpr int height = 44;
    constexpr int pitch = 50;
    const int top = (kColumnHeight - (12 * pitch - (pitch - height))) / 2;
    int y = top;
    for (const Command& c : commands) {
        *c.member = button(QLatin1String(c.name), QLatin1String(c.svg), QString::fromUtf8(c.caption),
                           QRect(8, y, kColumnWidth - 16, height), column);
        y += pitch;
    }

    auto* strip = new Panel(QStringLiteral("shpNavigazione"), Qt::white, pan, kBandBorder, 8);
    strip->setGeometry(kColumnX, kColumnHeight + 8, kColumnWidth, kDesignSize.height() - kColumnHeight - 8);
    // Arrows in pairs at both ends, the record number between them.
    constexpr int arrow = 30;
    constexpr int margin = 6;
    const int arrowY = (strip->height() - arrow) / 2;
    const int right = kColumnWidth - margin;
    cmdPrimo = button(QStringLiteral("cmdPrimo"), QStringLiteral("nav_primo.svg"), {},
                      QRect(margin, arrowY, arrow, arrow), strip);
    cmdIndietro = button(QStringLiteral("cmdIndietro"), QStringLiteral("nav_indietro.svg"), {},
                         QRect(margin + arrow + 2, arrowY, arrow, arrow), strip);
    cmdAvanti = button(QStringLiteral("cmdAvanti"), QStringLiteral("nav_avanti.svg"), {},
                       QRect(right - 2 * arrow - 2, arrowY, arrow, arrow), strip);
    cmdUltimo = button(QStringLiteral("cmdUltimo"), QStringLiteral("nav_ultimo.svg"), {},
                       QRect(right - arrow, arrowY, arrow, arrow), strip);
    lblPosizione = add(new QLabel(strip), QStringLiteral("lblPosizione"));
    const int numberX = margin + 2 * arrow + 2;
    lblPosizione->setGeometry(numberX, arrowY, right - 2 * arrow - 2 - numberX, arrow);
    lblPosizione->setAlignment(Qt::AlignCenter);
    QFont bold = lblPosizione->font();
    bold.setBold(true);
    bold.setPointSizeF(10);
    lblPosizione->setFont(bold);
    QPalette palette = lblPosizione->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    lblPosizione->setPalette(palette);
}

void ContactCard::buildStatusLine() {
    auto* strip = new Panel(QStringLiteral("shpStato"), kSteelBlue, panContainer(), QColor(), 6);
    strip->setGeometry(0, kBottomY, kLeftWidth, kDesignSize.height() - kBottomY);
    panInfo = add(new QLabel(strip), QStringLiteral("panInfo"));
    panInfo->setGeometry(12, 0, kLeftWidth - 24, strip->height());
    panInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
}

} // namespace tallivo
