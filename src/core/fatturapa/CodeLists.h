#pragma once

#include <QString>

#include <span>

namespace tallivo::einvoice {

// The code lists of the FatturaPA schema that a reader of an invoice meets, each named after its schema type.
enum class CodeList {
    TipoDocumento,
    RegimeFiscale,
    Natura,
    ModalitaPagamento,
    CondizioniPagamento,
    EsigibilitaIVA,
    TipoRitenuta,
    CausalePagamento,
    TipoCassa,
    SocioUnico,
    StatoLiquidazione,
    TipoScontoMaggiorazione,
    TipoCessionePrestazione,
    SoggettoEmittente,
    FormatoTrasmissione,
};

// One code of a list and its words, in Italian.
struct CodeWords {
    CodeList list;
    QStringView code;
    QStringView words;
};

// Every code of every list.
std::span<const CodeWords> codeWords();

// The words of a code ("MP05": "Bonifico"); empty for a code the list does not have.
QString wordsOf(CodeList list, QStringView code);
// The code followed by its words ("MP05 - Bonifico"), the code alone when it has none, empty for none.
QString codeAndWords(CodeList list, QStringView code);

} // namespace tallivo::einvoice
