#pragma once

#include <span>

namespace tallivo::gen {

// A town: name, province code, postal code, cadastral code (for the codice fiscale), telephone
// area code and the provincial VAT office that issues the partite IVA of its businesses.
struct Town {
    const char* name;
    const char* province;
    const char* cap;
    const char* cadastral;
    const char* areaCode;
    const char* vatOffice;
};

// What one kind of operation looks like: its type, the prefix of its product codes, a few
// descriptions and the usual range of its amounts in euro.
struct OperationTheme {
    const char* tipologia;
    const char* codePrefix;
    const char* descriptions[3];
    int minEuro;
    int maxEuro;
};

// Every text is UTF-8 and fits its record field; several hold letters outside ASCII (à, ì, ò, ù, €)
// so that the Windows-1252 conversion is exercised as real data would.
namespace data {

std::span<const char* const> surnames();
std::span<const char* const> maleNames();
std::span<const char* const> femaleNames();
std::span<const Town> towns();
std::span<const char* const> streets();
std::span<const char* const> activities();
std::span<const char* const> legalForms();
std::span<const char* const> mobilePrefixes();
std::span<const char* const> personalMailDomains();
std::span<const char* const> bankCodes(); // ABI codes of real-looking banks
std::span<const char* const> clientPayments();
std::span<const char* const> clientTariffs();
std::span<const char* const> clientNotes();
std::span<const char* const> openQuestions();
std::span<const char* const> supplierPayments();
std::span<const char* const> supplierArticles();
std::span<const char* const> supplierOffers();
std::span<const char* const> supplierOrdering();
std::span<const char* const> supplierNotes();
std::span<const OperationTheme> saleThemes();
std::span<const OperationTheme> purchaseThemes();
std::span<const char* const> operationDetails();
std::span<const char* const> operationNotes();

} // namespace data
} // namespace tallivo::gen
