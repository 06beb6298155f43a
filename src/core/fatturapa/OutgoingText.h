#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The texts and codes an outgoing invoice may carry, as its schema and the exchange system take them.
namespace tallivo::einvoice {

inline const QString kOfTheBusiness = QStringLiteral("dell'azienda");
inline const QString kOfTheClient = QStringLiteral("del cliente");

// What is wrong with a partita IVA or a codice fiscale (a person's 16 characters, or a company's 11 digits),
// `whose` saying whose ("dell'azienda"); nothing when the code checks pass.
std::optional<QString> vatProblem(const QString& vat, const QString& whose);
std::optional<QString> fiscalCodeProblem(const QString& code, const QString& whose);

bool isPostCode(const QString& text);
// From 1 to `maxLength` characters of plain ASCII, as the schema's short codes and numbers are.
bool isBasicLatin(const QString& text, int maxLength);
// An address for the contacts (Email) and a certified address for delivery (PECDestinatario).
bool isContactEmail(const QString& text);
bool isCertifiedEmail(const QString& text);

enum class Charset { BasicLatin, Latin1 };

// A text as an element of the schema takes it: on one line, its characters within `charset` (typographic quotes
// and dashes made plain, accents dropped where only ASCII goes, anything else a question mark), and cut to `length`
// characters at a word boundary.
QString schemaText(const QString& text, int length, Charset charset);
// The characters of a text that schemaText could only write as a question mark (a trademark sign, an emoji, a
// letter of another alphabet), each once in the order met; empty when the text is written whole.
QStringList unwritableCharacters(const QString& text, Charset charset);
// Those characters refused, naming the field (`what`: "La causale"); nothing when there are none.
std::optional<QString> unwritableProblem(const QString& what, const QString& text, Charset charset = Charset::Latin1);

} // namespace tallivo::einvoice
