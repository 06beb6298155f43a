#pragma once

#include "ui/cards/CardProfile.h"

#include <QString>
#include <QStringList>

namespace tallivo {

// What differs between the client and the supplier card, and nothing else.
struct ContactProfile : CardProfile {
    QString associateWarning;

    // The windows that the search, re-contact and folder commands open, with the word the search is told
    // in its lblMemory.
    QString searchWindow;
    QString searchTag;
    QString recontactWindow;
    QString folderWindow;

    // The fields in the order of the Enter ring.
    QStringList enterRing() const;
};

const ContactProfile& clientProfile();
const ContactProfile& supplierProfile();

} // namespace tallivo
