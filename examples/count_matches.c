#include <ombix/ombix.h>
#include <stdio.h>

/* Texts are UTF-16, which C11 writes as u"...". */
int main(void) {
    Ombix_IndexList list = NULL;
    Ombix_RefListCursor rows = NULL;
    uint64_t count = 0;

    Ombix_Error error = Ombix_IndexList_Create(u"<index_list ii='symbols.ii' id='symbols.id'/>", 0, &list);
    error = error ? error : Ombix_IndexList_Eval(list, u"<term index='Symbol'>A</term>", 0, &rows);
    error = error ? error : Ombix_RefListCursor_getCount(rows, &count);
    if (error) {
        /* The message says what failed; its causes say why, such as a missing file. */
        const char* message = Ombix_Error_What(error);
        Ombix_Error cause = NULL;
        fprintf(stderr, "%s\n", message ? message : "out of memory");
        for (; Ombix_Error_What(cause = Ombix_Error_Why(error)); Ombix_Error_Destroy(cause)) {
            fprintf(stderr, "  because: %s\n", Ombix_Error_What(cause));
        }
        Ombix_Error_Destroy(cause);
    } else {
        printf("%ju quotes of A\n", (uintmax_t)count);
    }

    const int status = error != NULL;
    Ombix_Error_Destroy(error);
    Ombix_RefListCursor_Destroy(rows); /* before the list whose file it reads */
    Ombix_IndexList_Destroy(list);
    return status;
}
