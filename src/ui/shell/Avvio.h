#pragma once

#include "ui/base/WorkspaceWindow.h"

#include <QList>

class QAbstractButton;

namespace tallivo {

class PictureButton;
class SvgPicture;

// The main menu: six tiles to the workspace windows, the corner commands (information, help, the
// maker's window, exit) and the strip to the maker's web site. Closing it ends the program.
class TfrmAvvio : public WorkspaceWindow {
public:
    explicit TfrmAvvio(AppContext& ctx);

    SvgPicture* icoTitolo;
    SvgPicture* icoSottotitolo;
    PictureButton* imgClienti;
    PictureButton* btnClienti;
    PictureButton* imgRegIncassi;
    PictureButton* btnRegIncassi;
    PictureButton* imgRiepIncassi;
    PictureButton* btnRiepIncassi;
    PictureButton* imgFornitori;
    PictureButton* btnFornitori;
    PictureButton* imgRegPagamenti;
    PictureButton* btnRegPagamenti;
    PictureButton* imgRiepPagamenti;
    PictureButton* btnRiepPagamenti;
    PictureButton* imgInfo;
    PictureButton* imgGuida;
    PictureButton* imgAutore;
    PictureButton* imgEsci;
    QAbstractButton* icoSito;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Tile {
        PictureButton* picture;
        PictureButton* caption;
        QString target; // class name of the workspace window it opens
    };

    // Makes the picture (`img`) and the caption button (`btn`) of a tile.
    void addTile(PictureButton*& img, PictureButton*& btn, const QString& name, const QString& svg,
                 const QString& caption, const QString& target, QPoint picture, QPoint button);
    // Tiles of windows that are not part of the program are disabled; windows join the registry
    // after the menu, so this is judged each time the menu shows.
    void refreshTiles();
    void tileClick(const QString& target);
    void imgInfoClick();
    void imgGuidaClick();
    void imgAutoreClick();
    void imgEsciClick();
    void icoSitoClick();

    QList<Tile> m_tiles;
};

} // namespace tallivo
