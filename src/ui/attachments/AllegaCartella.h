#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

class PictureButton;

// The three attached files of a card: each chosen with "Sfoglia...", copied into the attachment folder and
// opened with "Apri"; "Applica e chiudi" hands the names and descriptions to the card that opened it.
class TfrmAllegaCartella : public FixedDialog {
public:
    TfrmAllegaCartella(AppContext& ctx, QWidget* owner);

    // Slot n (0 to 2): its name, description and commands.
    QLineEdit* txtFile[3];
    QLineEdit* txtDesc[3];
    QPushButton* btnSfoglia[3];
    QPushButton* btnApri[3];
    PictureButton* imgCancella[3];
    QPushButton *btnApplica, *btnAnnulla;
    QLabel* lblMemory; // "clienti", "fornitori", "registro" or "regpagamenti"

private:
    void btnSfogliaClick(int slot);
    void btnApriClick(int slot);
    void btnApplicaClick();

    AppContext& m_ctx;
};

// The folder of a client or supplier card, made when missing and opened in the file browser.
class CardFolderWindow : public FixedDialog {
public:
    QLabel* lblMemory; // the card's record number
    QPushButton *btnApriCartella, *btnChiudi;

protected:
    CardFolderWindow(AppContext& ctx, QWidget* owner, const QString& windowName, ArchiveKind kind);

private:
    void btnApriCartellaClick();

    AppContext& m_ctx;
    ArchiveKind m_kind;
};

class TfrmCartella : public CardFolderWindow {
public:
    TfrmCartella(AppContext& ctx, QWidget* owner);
};

class TfrmCartellaFor : public CardFolderWindow {
public:
    TfrmCartellaFor(AppContext& ctx, QWidget* owner);
};

} // namespace tallivo
