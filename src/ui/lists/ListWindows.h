/*
 * Eight named subclasses of ListWindow, one per profile, each adding only a constructor. Code that
 * creates a window by its class type gets the same dialog that openListWindow builds from the
 * matching class-name string, because each class name equals its profile's windowName.
 */
#pragma once

#include "ui/lists/ListWindow.h"

// The eight list windows: the list window with each its profile.
namespace tallivo {

class TfrmTrovaClienti : public ListWindow {
public:
    TfrmTrovaClienti(AppContext& ctx, QWidget* owner);
};

class TfrmTrovaFornitori : public ListWindow {
public:
    TfrmTrovaFornitori(AppContext& ctx, QWidget* owner);
};

class TfrmTrovaRegistro : public ListWindow {
public:
    TfrmTrovaRegistro(AppContext& ctx, QWidget* owner);
};

class TfrmTrovaRegPagamenti : public ListWindow {
public:
    TfrmTrovaRegPagamenti(AppContext& ctx, QWidget* owner);
};

class TfrmRicontatta : public ListWindow {
public:
    TfrmRicontatta(AppContext& ctx, QWidget* owner);
};

class TfrmRicontattaFor : public ListWindow {
public:
    TfrmRicontattaFor(AppContext& ctx, QWidget* owner);
};

class TfrmSospese : public ListWindow {
public:
    TfrmSospese(AppContext& ctx, QWidget* owner);
};

class TfrmSospesePag : public ListWindow {
public:
    TfrmSospesePag(AppContext& ctx, QWidget* owner);
};

} // namespace tallivo
