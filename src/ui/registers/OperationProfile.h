#pragma once

#include "ui/cards/CardProfile.h"

#include <QString>

namespace tallivo {

// What differs between the receipts and the payments card, and nothing else.
struct OperationProfile : CardProfile {
    QString partyControl; // "txtCliente" / "txtFornitore"

    // The windows the card opens, with the word each is told in its lblMemory.
    QString partySearchWindow; // btnImpEsame
    QString partySearchTag;
    QString searchWindow; // cmdTrova
    QString searchTag;
    QString openBalancesWindow; // cmdListino

    // The date picker's tags for txtDataDoc and txtData.
    QString dataDocTag;
    QString dataTag;
};

const OperationProfile& receiptsProfile();
const OperationProfile& paymentsProfile();

} // namespace tallivo
