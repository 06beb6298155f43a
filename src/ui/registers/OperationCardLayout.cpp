/*
 * Places the card's widgets inside the fixed design size: a white toolbar band across the top, the
 * profile's sections in the middle with equal gaps, and the status strip along the bottom. It
 * creates the widgets themselves, so it has to run before findControls looks them up by name.
 */
#include "ui/registers/OperationCard.h"

#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"

namespace tallivo {
namespace {

// Design geometry of the 995 × 692 content panel: the toolbar along the top, the three sections under
// it, the status strip along the bottom.
constexpr int kToolbarHeight = 74;
constexpr int kToolWidth = 66;
constexpr int kToolHeight = 62;
constexpr int kGroupGap = 14;
constexpr int kNavigationWidth = 196;
constexpr int kStatusHeight = 28;

} // namespace

void OperationCard::buildLayout() {
    const int width = kDesignSize.width();
    auto* bar = new Panel(QStringLiteral("shpComandi"), Qt::white, panContainer(), palette::kBandBorder, 8);
    bar->setGeometry(0, 0, width, kToolbarHeight);

    // Six groups; the fourth is the navigation with the record number.
    const std::vector<std::vector<CommandSpec>> groups = {
        {{QStringLiteral("cmdNuovo"), QStringLiteral("cmd_nuovo.svg"), QStringLiteral("Nuovo")},
         {QStringLiteral("cmdDuplica"), QStringLiteral("cmd_duplica.svg"), QStringLiteral("Duplica")},
         {QStringLiteral("cmdSalva"), QStringLiteral("cmd_salva.svg"), QStringLiteral("Salva")},
         {QStringLiteral("cmdTrova"), QStringLiteral("cmd_trova.svg"), QStringLiteral("Trova")}},
        {{QStringLiteral("cmdFile"), QStringLiteral("cmd_allega.svg"), QStringLiteral("Allega file")},
         {QStringLiteral("cmdFatture"), QStringLiteral("cmd_fatture.svg"), QStringLiteral("Fatture")}},
        {{QStringLiteral("cmdStampa"), QStringLiteral("cmd_stampa.svg"), QStringLiteral("Stampa")}},
        {},
        {{QStringLiteral("cmdEsporta"), QStringLiteral("cmd_esporta.svg"), QStringLiteral("Esporta")},
         {QStringLiteral("cmdListino"), QStringLiteral("cmd_listino.svg"), QStringLiteral("Da saldare")}},
        {{QStringLiteral("cmdGuida"), QStringLiteral("cmd_guida.svg"), QStringLiteral("Guida")},
         {QStringLiteral("cmdEsci"), QStringLiteral("cmd_esci.svg"), QStringLiteral("Esci")}},
    };
    // The empty group stands for the navigation. So the width counts it once, plus 5 gaps, plus
    // one tool width for each of the 11 buttons: 196 + 70 + 726 = 992, which on a 995 wide panel
    // starts the row at x = 1. y = (74 − 62) / 2 = 6 centres the buttons vertically.
    int used = kNavigationWidth + kGroupGap * int(groups.size() - 1);
    for (const auto& group : groups)
        used += kToolWidth * int(group.size());
    int x = (width - used) / 2;
    const int y = (kToolbarHeight - kToolHeight) / 2;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            auto* rule = new Panel(QStringLiteral("shpGruppo%1").arg(g), palette::kBandBorder, bar);
            // A 2 pixel rule sits in the middle of each 14 pixel gap and is 6 pixels shorter than
            // the buttons at each end.
            rule->setGeometry(x + kGroupGap / 2 - 1, y + 6, 2, kToolHeight - 12);
            x += kGroupGap;
        }
        if (groups[g].empty()) {
            buildNavigation(bar, QRect(x, y, kNavigationWidth, kToolHeight));
            x += kNavigationWidth;
        }
        for (const CommandSpec& c : groups[g]) {
            button(c.control, c.svg, c.caption, QRect(x, y, kToolWidth, kToolHeight), bar,
                   int(PictureButton::Style::Tool));
            x += kToolWidth;
        }
    }

    // The sections evenly spaced between the toolbar and the status strip.
    const int top = kToolbarHeight;
    const int bottom = kDesignSize.height() - kStatusHeight;
    int bands = 0;
    for (const SectionSpec& s : m_profile.sections)
        bands += sectionHeight(s);
    // The height the sections leave is split into one more gap than there are sections: one above
    // each section and one under the last. The remainder of the integer division stays just above
    // the status strip.
    const int gap = (bottom - top - bands) / int(m_profile.sections.size() + 1);
    int sectionY = top + gap;
    for (int i = 0; i < int(m_profile.sections.size()); ++i) {
        const int h = sectionHeight(m_profile.sections[i]);
        buildSection(i, m_profile.sections[i], QRect(0, sectionY, width, h));
        sectionY += h + gap;
    }
    buildHiddenLabels();
    buildStatusLine(QRect(0, bottom, width, kStatusHeight));
}

} // namespace tallivo
