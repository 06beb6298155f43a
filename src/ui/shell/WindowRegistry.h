#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/Windows.h"

namespace tallivo {

// Makes every workspace window once, in a fixed order: the roof of the windows, which includes each of them.
// Dialogs are not here: each opening makes a fresh instance. At start only the login window is built; the others
// follow once it has painted, or as soon as any of them is asked for, whichever comes first.
class WindowRegistry : public Windows {
public:
    explicit WindowRegistry(AppContext& ctx);

    // The login window alone: all the first paint needs.
    void createLogin();
    // Every window in the order of the product, the login window first (those made already are kept).
    void createAll();
    // Shows the login window (start of the run) and builds the other windows after its first paint.
    void start();

protected:
    // Builds what is missing, unless a window being built asks (it sees those made before it).
    void complete() override;

private:
    template <class T> T* add();

    AppContext& m_ctx;
    bool m_complete = false;
    bool m_creating = false;
};

} // namespace tallivo
