/*
 * Each of the eight classes passes its own class name to listProfile and builds an ordinary
 * ListWindow from the result, adding no behaviour. The returned pointer is dereferenced without a
 * check, so each name here must match a windowName in the profile table exactly, or construction
 * would go through a null pointer.
 */
#include "ui/lists/ListWindows.h"

namespace tallivo {

TfrmTrovaClienti::TfrmTrovaClienti(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmTrovaClienti"))) {}

TfrmTrovaFornitori::TfrmTrovaFornitori(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmTrovaFornitori"))) {}

TfrmTrovaRegistro::TfrmTrovaRegistro(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmTrovaRegistro"))) {}

TfrmTrovaRegPagamenti::TfrmTrovaRegPagamenti(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmTrovaRegPagamenti"))) {}

TfrmRicontatta::TfrmRicontatta(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmRicontatta"))) {}

TfrmRicontattaFor::TfrmRicontattaFor(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmRicontattaFor"))) {}

TfrmSospese::TfrmSospese(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmSospese"))) {}

TfrmSospesePag::TfrmSospesePag(AppContext& ctx, QWidget* owner)
    : ListWindow(ctx, owner, *listProfile(QStringLiteral("TfrmSospesePag"))) {}

} // namespace tallivo
