#include "tables.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

position_tables tables;

namespace {

// One huge page costs about as much to clear as a hundred small ones cost to
// fault in: below that the small pages are cheaper.
constexpr std::int32_t HUGE_PAGE_FROM_N = 32768;

}  // namespace

void prepare_tables(std::int32_t n)
{
#ifdef MADV_HUGEPAGE
    if (n >= HUGE_PAGE_FROM_N) {
        madvise(&tables, sizeof tables, MADV_HUGEPAGE);
    }
#else
    static_cast<void>(n);
#endif
}

char* answer_buffer_beside_tables(std::int32_t n)
{
#ifdef MADV_HUGEPAGE
    return n >= HUGE_PAGE_FROM_N ? tables.answer_buffer : nullptr;
#else
    static_cast<void>(n);
    return nullptr;
#endif
}
