/* Queries and searches the files that index_quotes wrote, from plain C99. */

#include <inttypes.h>
#include <ombix/ombix.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* An ASCII text as UTF-16, valid until the next call. */
static const uint16_t* wide(const char* text) {
    /* One buffer serves all calls, so a caller must be done with one text before it asks for the
       next. */
    static uint16_t units[512];
    size_t n = 0;
    /* Takes at most 511 units, which leaves the last of the 512 for the closing zero. */
    for (; text[n] && n + 1 < sizeof units / sizeof *units; ++n) {
        units[n] = (unsigned char)text[n];
    }
    units[n] = 0;
    return units;
}

/* Prints an error and its causes, and destroys it. */
static void report(Ombix_Error error) {
    /* The first line begins with "error:" and those of the causes with "because:". The loop ends
       at the first error that has no message. */
    for (const char* lead = "error:"; Ombix_Error_What(error); lead = "  because:") {
        printf("%s ", lead);
        for (const char* c = Ombix_Error_What(error); *c; ++c) {
            /* Line breaks within a message are dropped, so that each cause stays on a line of its
               own. */
            if (*c != '\n') {
                putchar(*c);
            }
        }
        putchar('\n');
        Ombix_Error_Destroy(Ombix_Error_Why(error)); /* moves `error` on to its cause */
    }
    /* The error that ended the loop has not been destroyed yet. */
    Ombix_Error_Destroy(error);
}

/* Returns only if the call succeeded, so the code after it can rely on what the call filled in. */
static void check(Ombix_Error error) {
    if (error) {
        report(error);
        exit(EXIT_FAILURE);
    }
}

static void count(Ombix_IndexList list, uint64_t rows, const char* title, const char* query) {
    Ombix_RefListCursor matches;
    uint64_t found;
    check(Ombix_IndexList_Eval(list, wide(query), rows, &matches));
    check(Ombix_RefListCursor_getCount(matches, &found));
    printf("%8" PRIu64 "  %s\n", found, title);
    Ombix_RefListCursor_Destroy(matches);
}

/* A place in the pages of a result. */
typedef struct {
    /* Points into the page table of a result, so a reader is of use only until that result is
       destroyed. */
    const Ombix_ResultPage* page;
    uint32_t offset;
} Reader;

/* A piece never straddles two pages, and need not be aligned. */
static void take(Reader* reader, void* value, uint32_t size) {
    /* The step to the next page waits until another piece is wanted. After the last piece of a
       result the reader thus stays on the last page, and does not look at one that is not there. */
    if (reader->offset == reader->page->used) {
        ++reader->page;
        reader->offset = 0;
    }
    memcpy(value, reader->page->data + reader->offset, size);
    reader->offset += size;
}

/* Decides how many bytes a cell takes as well as how it is printed: DATE and TIME have 4, NUMBER
   and PRICE have 8, and TEXT runs up to a zero unit. */
typedef enum { TEXT, DATE, TIME, NUMBER, PRICE } Kind;

/* The order must be that of the table's columns, since bit c of a row stands for columns[c]. A
   wrong kind would take the wrong number of bytes and so garble the cells after it too. */
static const struct {
    const char* title;
    Kind kind;
    int width;
} columns[] = {{"Symbol", TEXT, 6}, {"Date", DATE, 10},  {"Month", NUMBER, 5}, {"Day", NUMBER, 3},  {"Ex", TEXT, 2},
               {"Time", TIME, 8},   {"Hour", NUMBER, 4}, {"Bid", PRICE, 7},    {"Size", NUMBER, 4}, {"Offer", PRICE, 7},
               {"Size", NUMBER, 4}, {"Mode", NUMBER, 4}, {"MMID", TEXT, 4}};
enum { COLUMNS = sizeof columns / sizeof *columns, CELL = 32 };

static void readCell(Reader* reader, Kind kind, char text[CELL]) {
    uint16_t unit;
    uint32_t digits;
    int64_t number;
    switch (kind) {
        case TEXT:
            do {
                take(reader, &unit, sizeof unit);
                *text++ = (char)unit;
            } while (unit);
            break;
        case DATE:
        case TIME:
            take(reader, &digits, sizeof digits);
            /* Splits the decimal digits in pairs from the right: 155907 gives 15, then 1559 % 100
               = 59, then 7, and prints as 15:59:07. A date keeps its whole year in the first part. */
            snprintf(text, CELL, kind == DATE ? "%u-%02u-%02u" : "%02u:%02u:%02u", digits / 10000, digits / 100 % 100,
                     digits % 100);
            break;
        default:
            take(reader, &number, sizeof number);
            /* Both formats take a double, so one argument serves either kind. A price of
               4012000000 is divided by 1e8 and prints as 40.12. */
            snprintf(text, CELL, kind == PRICE ? "%.2f" : "%.0f", (double)number / (kind == PRICE ? 1e8 : 1));
    }
}

static void printRows(const Ombix_Result* result) {
    Reader reader = {result->pageTable, 0};
    for (int c = 0; c < COLUMNS; ++c) {
        printf("%*s%c", columns[c].width + 1, columns[c].title, c + 1 < COLUMNS ? ' ' : '\n');
    }
    for (uint32_t row = 0; row < result->count; ++row) {
        /* A row begins with one bit for each column, rounded up to whole bytes: (13 + 7) / 8 = 2. */
        unsigned char present[(COLUMNS + 7) / 8];
        take(&reader, present, sizeof present);
        for (int c = 0; c < COLUMNS; ++c) {
            char text[CELL] = "-";
            /* Column 11 is bit 3 of byte 1. A cell without data has no piece in the page, so
               nothing may be taken for it, and the dash stays. */
            if (present[c / 8] >> c % 8 & 1) {
                readCell(&reader, columns[c].kind, text);
            }
            printf("%*s%c", columns[c].width + 1, text, c + 1 < COLUMNS ? ' ' : '\n');
        }
    }
}

int main(void) {
    Ombix_IndexList list;
    Ombix_TableCursor table;
    uint64_t rows;
    check(Ombix_IndexList_Create(wide("<index_list ii='quotes.ii' id='quotes.id'/>"), 0, &list));
    check(Ombix_TableCursor_Create(wide("<store type='NYSE' di='quotes.di' dd='quotes.dd'/>"), &table));
    check(Ombix_TableCursor_getRowCount(table, &rows));

    count(list, rows, "quotes of A", "<term index='Symbol'>A</term>");
    count(list, rows, "bids from $40 to $45",
          "<and><ge index='Bid'><term>4000000000</term></ge><le index='Bid'><term>4500000000</term></le></and>");
    count(list, rows, "on exchange P, and not in mode 12",
          "<and><term index='Exchange'>P</term><not><term index='Mode'>12</term></not></and>");

    Ombix_Result result;
    const char* lateQuotes = "<and><term index='Symbol'>A</term><ge index='Time'><term>15:55:00</term></ge></and>";
    check(Ombix_Search_List_Table(list, table, wide(lateQuotes), 0, 5, &result));
    puts("\nThe first quotes of A from 15:55 on:");
    printRows(&result);
    Ombix_Result_Destroy(&result);

    Ombix_TableCursor missing;
    puts("\nOpening files that are not there:");
    /* This call is expected to fail, so its error goes to report() and not to check(), which would
       end the program. */
    report(Ombix_TableCursor_Create(wide("<store type='NYSE' di='no.di' dd='no.dd'/>"), &missing));

    Ombix_TableCursor_Destroy(table);
    Ombix_IndexList_Destroy(list);
    return EXIT_SUCCESS;
}
