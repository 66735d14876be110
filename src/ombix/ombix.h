/*
 * Ombix from C: open index lists and tables, evaluate queries, and read the matching rows. The header is plain C99.
 * Indexes are built through the classes of <ombix/ombix.hpp>.
 *
 * Errors    A function that can fail returns an Ombix_Error: null on success, otherwise an error that the caller
 *           destroys. Out-parameters come last and are written only on success. Besides the failures named below,
 *           every such function reports a null handle (but Ombix_Index_isEmpty, which answers 1 for it), a null
 *           out-parameter and exhausted memory. No C++ exception ever leaves the library, and after an error every
 *           handle can still be used or destroyed.
 *
 * Handles   A handle belongs to the caller until its family's Destroy, which also accepts null. Separate index lists
 *           and tables may be used on separate threads; one list, with all that came from it, by one thread at a time.
 *
 * Texts     Texts are UTF-16, arrays of uint16_t, and end with a 0 unit. C11 writes them as u"...", which C99 lacks:
 *           a C99 host fills the arrays itself. A text that is passed in is only read during the call, and null
 *           stands for the empty text. A text that is handed out belongs to the caller, outlives the object that it
 *           came from, and is released with Ombix_String_Destroy. Configurations and queries are XML texts.
 *
 * Booleans  One that is passed in is true if its low byte is not 0. One that is handed out is a byte, 1 or 0.
 */
#ifndef OMBIX_H
#define OMBIX_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define OMBIX_CALL __stdcall
#else
#define OMBIX_CALL
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define OMBIX_API __attribute__((visibility("default")))
#else
#define OMBIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Types ------------------------------------------------------------------------------------------------------ */

typedef struct Ombix_ErrorObject* Ombix_Error;
typedef struct Ombix_IndexObject* Ombix_Index;
typedef struct Ombix_IndexListObject* Ombix_IndexList;
typedef struct Ombix_RefListCursorObject* Ombix_RefListCursor;
typedef struct Ombix_TableCursorObject* Ombix_TableCursor;

/** Bytes that belong to the object that handed them out. */
typedef struct Ombix_Bytes {
    const unsigned char* data;
    uint32_t length;
} Ombix_Bytes;

#define OMBIX_PAGE_BYTES 65536

typedef struct Ombix_ResultPage {
    uint32_t used;       /**< the bytes of `data` that have been written */
    unsigned char* data; /**< OMBIX_PAGE_BYTES bytes, which never move */
} Ombix_ResultPage;

/**
 * Rows or terms, packed into pages. The record is the caller's, and so are the pages until Ombix_Result_Destroy.
 *
 * The content is the used bytes of all pages, in order. It is made of pieces, none of which straddles two pages and
 * none of which is aligned. A row is a bitmap of (columns + 7) / 8 bytes, with bit c % 8 of byte c / 8 set if column c
 * has data, and then a value for each such column, little-endian:
 *
 *   integer   8 bytes, signed
 *   date      4 bytes, the number YYYYMMDD
 *   time      4 bytes, the number HHMMSS
 *   text      its UTF-16 units up to the first 0 unit that it holds, and a 0 unit as a piece of its own
 *   bytes     as they are, without a length
 *
 * A term is one piece: at most 128 UTF-16 units, up to the first 0 unit that it holds, and a 0 unit.
 */
typedef struct Ombix_Result {
    uint32_t columns; /**< of the table that was searched; 0 for terms */
    uint32_t count;   /**< the rows or terms written */
    uint32_t pages;
    Ombix_ResultPage* pageTable; /**< `pages` entries; it may move when a page is added */
} Ombix_Result;

/* ---- Error ------------------------------------------------------------------------------------------------------
 *
 * An error has a template with the markers %1, %2, ..., the parameters that fill them, and perhaps a cause. A
 * parameter may hold a file's bytes or a host's text, so it shows a character that would not print as itself (a
 * control other than line feed and tab, a format character, a line or paragraph separator, a lone surrogate or an
 * unassigned code point) as \xNN, \uNNNN or \UNNNNNNNN, and is cut after 1,000 UTF-16 units with "...".
 *
 * An error is "empty" when Ombix_Error_What gives null; its template and message read "bad allocation". That is what a
 * call returns when memory runs out, and also what lies behind the last cause. Given null, these functions answer null.
 */

/** A new error that says what `error` says now. For an empty one, or without memory, the out-of-memory error. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Error_Copy(Ombix_Error error);

/** The out-of-memory error is shared by all calls and threads, and survives this any number of times. */
OMBIX_API void OMBIX_CALL Ombix_Error_Destroy(Ombix_Error error);

/** The message in Latin-1, or null for an empty error. It lasts until `error` is destroyed or asked why. */
OMBIX_API const char* OMBIX_CALL Ombix_Error_What(Ombix_Error error);

/**
 * A new error for the cause of `error`, empty if there is none. `error` itself moves on to that cause too, so asking
 * it again walks down the chain; copy it first to keep it. Without memory: the out-of-memory error, and no move.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Error_Why(Ombix_Error error);

/**
 * The parameters filled into `templ` (a translation, say), or into the error's own template if `templ` is empty. An
 * error that stems from a standard C++ exception has only its text, and gives that. Null without memory.
 */
OMBIX_API uint16_t* OMBIX_CALL Ombix_Error_getMessage(Ombix_Error error, const uint16_t* templ);

/** The template, which also tells the kind of error. Null without memory. */
OMBIX_API uint16_t* OMBIX_CALL Ombix_Error_getTemplate(Ombix_Error error);

/* ---- String ----------------------------------------------------------------------------------------------------- */

/** Releases a text that the library handed out. Null is allowed. */
OMBIX_API void OMBIX_CALL Ombix_String_Destroy(uint16_t* text);

/* ---- IndexList -------------------------------------------------------------------------------------------------- */

/**
 * Opens the list whose files the "index_list" element of `config` names: <index_list ii="a.ii" id="a.id"/>.
 * With `writable` both files are created, or EMPTIED if they exist, for a build from C++; such a list gives no index to
 * read. Fails for malformed XML, and for files that are missing or damaged; the chain of causes says which.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_IndexList_Create(const uint16_t* config, int writable, Ombix_IndexList* list);

/** Closes the files. Destroy the list's indexes and cursors first: they read its data file. */
OMBIX_API void OMBIX_CALL Ombix_IndexList_Destroy(Ombix_IndexList list);

/** The number of indexes, which are numbered from 0. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_IndexList_getCount(Ombix_IndexList list, uint32_t* count);

/** The "index" element of an index, with its full name as "tag". Fails for a number beyond the last. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_IndexList_getIndexConfig(Ombix_IndexList list, uint32_t number,
                                                                uint16_t** config);

/**
 * A new handle on one of the list's indexes, to be destroyed before the list. The list opens each index once, with
 * `config` in place of the stored element unless that is empty. An index that was never written comes back empty.
 * Fails on a list created writable, for a number beyond the last, and for a damaged index.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_IndexList_openIndexNum(Ombix_IndexList list, uint32_t number,
                                                              const uint16_t* config, Ombix_Index* index);

/**
 * Evaluates `query`, and gives a cursor on the first match. Destroy the cursor before the list: it reads the list's
 * data file. "not" and "all" range over the documents 0 to `docCount` - 1.
 *
 *   <and><term index="Symbol">ABC</term><ge index="Hour"><term>15</term></ge></and>
 *
 * On a text index the query's text is upper-cased and taken as Latin-1; indexed values are not.
 *
 * Fails on a list created writable, for malformed XML, an operator that lacks an operand, a value that holds an
 * element, a name that is no written index, a value on a text index that is longer than 32,767 characters once
 * upper-cased, and a damaged index.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_IndexList_Eval(Ombix_IndexList list, const uint16_t* query, uint64_t docCount,
                                                      Ombix_RefListCursor* matches);

/* ---- Index ------------------------------------------------------------------------------------------------------ */

/** An index without terms, from an element such as <index type="string"/>. Fails for bad XML or an unknown type. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Index_Create(const uint16_t* config, Ombix_Index* index);

/** An index that came from a list stays open in that list. */
OMBIX_API void OMBIX_CALL Ombix_Index_Destroy(Ombix_Index index);

/** The element that describes the index. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Index_getConfig(Ombix_Index index, uint16_t** config);

/** 1 if the handle stands for no index: its index was never written. Lacking terms is not that. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Index_isEmpty(Ombix_Index index, unsigned char* empty);

/** The number of distinct keys. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Index_getTermCount(Ombix_Index index, uint64_t* count);

/**
 * Initialises `result` and writes the text of at most `count` terms to it, in order, from term number `from` on. Here
 * a `count` of 0 means none. `unused` has no effect.
 *
 * Unlike the other functions this one writes `result` even when it fails, as it does for a damaged index: the record
 * then holds the terms so far, and must be destroyed. Only a null argument leaves it untouched.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Index_getTerms(Ombix_Index index, uint64_t from, uint64_t count, int unused,
                                                      Ombix_Result* result);

/* ---- RefListCursor ----------------------------------------------------------------------------------------------
 *
 * The document numbers that match a query, ascending, and a position among them. They may be read from the index
 * list's data file only as they are needed, so any of these calls can meet damage and fail.
 */

OMBIX_API void OMBIX_CALL Ombix_RefListCursor_Destroy(Ombix_RefListCursor list);

/** The number of matches. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_RefListCursor_getCount(Ombix_RefListCursor list, uint64_t* count);

/** The place of the current match among all of them, from 0. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_RefListCursor_getPosition(Ombix_RefListCursor list, uint64_t* position);

/** Moves to position `n`, or by `n` if `relative`. `moved` is 0 if there is no match at that position. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_RefListCursor_Move(Ombix_RefListCursor list, int64_t n, int relative,
                                                          unsigned char* moved);

/** The current match. It means nothing if there are no matches, or after a move that found none. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_RefListCursor_getDocNum(Ombix_RefListCursor list, uint64_t* docNum);

/* ---- TableCursor ------------------------------------------------------------------------------------------------
 *
 * A table and a position on one of its rows. Rows and columns are numbered from 0.
 */

/**
 * Opens the table that the "store" element of `config` describes:
 *
 *   <store type="NYSE" di="quotes.di" dd="quotes.dd"/>    quote files
 *   <store dt="orders.xml"/>                              the record store that this file's "store" element names
 *
 * Fails for malformed XML, a missing element, and files that are missing or damaged.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_Create(const uint16_t* config, Ombix_TableCursor* table);

OMBIX_API void OMBIX_CALL Ombix_TableCursor_Destroy(Ombix_TableCursor table);

/** The table's "store" element. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getConfig(Ombix_TableCursor table, uint16_t** config);

/** Despite its name this gives 1 for a USABLE table and 0 otherwise: the opposite sense of Ombix_Index_isEmpty. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_isEmpty(Ombix_TableCursor table, unsigned char* usable);

OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getName(Ombix_TableCursor table, uint16_t** name);

OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getRowCount(Ombix_TableCursor table, uint64_t* rows);

OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getColumnCount(Ombix_TableCursor table, uint32_t* columns);

/**
 * The element that describes a column; the empty text beyond the last column. A quote table gives a "field" element
 * with the column's "name" and "type" ("text", "date", "time" or "unsigned"). A table over a record store gives the
 * element of the column's kind of element, as its class tree holds it: a "field" with that kind's own "tag" (not the
 * full name, with its ancestors, that an index takes), "type" ("string", "unsigned" or "signed") and, for a number,
 * "size"; it has no "name".
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getColumnConfig(Ombix_TableCursor table, uint32_t column,
                                                                   uint16_t** config);

/** Makes `row` the current row. `moved` is 0 if there is no such row, or its data is missing. Fails for damage. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_moveToRow(Ombix_TableCursor table, uint64_t row,
                                                             unsigned char* moved);

/** A cell of the current row as text; empty for a cell without data. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellStr(Ombix_TableCursor table, uint32_t column,
                                                              uint16_t** value);

/**
 * A cell of the current row as the table stores it; of length 0 for a cell without data. The bytes are the table's,
 * and last until it moves, is searched or is destroyed.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_getCellBytes(Ombix_TableCursor table, uint32_t column,
                                                                Ombix_Bytes* bytes);

/* The library's tables are read-only: these four change nothing and give 0. Only malformed XML is an error. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_addColumn(Ombix_TableCursor table, const uint16_t* config,
                                                             unsigned char* added);
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_addRow(Ombix_TableCursor table, unsigned char* added);
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_setCell(Ombix_TableCursor table, uint32_t column,
                                                           const uint16_t* value, unsigned char* done);
OMBIX_API Ombix_Error OMBIX_CALL Ombix_TableCursor_setCellInt(Ombix_TableCursor table, uint32_t column, int64_t value,
                                                              unsigned char* done);

/* ---- Search -----------------------------------------------------------------------------------------------------
 *
 * From C only the library's own tables can be searched, those that Ombix_TableCursor_Create opens. A host's own table
 * is searched from C++, with searchListTable or searchTable of <ombix/ombix.hpp>.
 */

/**
 * Evaluates `query` over `list`, and copies the matching rows of `table` into new pages: at most `count` rows (0 for
 * all), leaving out the first `from` matches. The table ends up on the last row copied. A table over a record store
 * hands out no rows this way; walk the cursor of Ombix_IndexList_Eval instead.
 *
 * `result` is overwritten whatever it holds, and is the caller's to destroy. It does not depend on the list or the
 * table. Fails as Ombix_IndexList_Eval does, and for a match that the table lacks or cannot read; then `result` is
 * untouched and there is nothing to destroy.
 */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Search_List_Table(Ombix_IndexList list, Ombix_TableCursor table,
                                                         const uint16_t* query, uint64_t from, uint64_t count,
                                                         Ombix_Result* result);

/** The same over a single index, so that the query needs no "index" attributes. */
OMBIX_API Ombix_Error OMBIX_CALL Ombix_Search_Table(Ombix_Index index, Ombix_TableCursor table, const uint16_t* query,
                                                    uint64_t from, uint64_t count, Ombix_Result* result);

/* ---- Result -----------------------------------------------------------------------------------------------------
 *
 * A host that only reads results needs only Ombix_Result_Destroy. The others answer null for a null record and when
 * memory runs out; the record then keeps what it had, and can be destroyed.
 */

/** Makes `result` a record with one empty page, without looking at what it held, and returns that page's entry. */
OMBIX_API Ombix_ResultPage* OMBIX_CALL Ombix_Result_Init(Ombix_Result* result, uint32_t columns);

/** Adds an empty page. The entry that is returned lasts until the next page is added. */
OMBIX_API Ombix_ResultPage* OMBIX_CALL Ombix_Result_newPage(Ombix_Result* result);

/**
 * Appends a piece of `n` bytes, on a new page if the last one lacks the room, and returns where it lies. With null
 * `bytes` the caller fills it. Null if `n` exceeds OMBIX_PAGE_BYTES. The record's `count` is left to the caller.
 */
OMBIX_API void* OMBIX_CALL Ombix_Result_addBytes(Ombix_Result* result, const void* bytes, uint32_t n);

/** Releases the pages. The fields keep their values, so call it once only. Null and an all-zero record are allowed. */
OMBIX_API void OMBIX_CALL Ombix_Result_Destroy(Ombix_Result* result);

#ifdef __cplusplus
}
#endif

#endif /* OMBIX_H */
