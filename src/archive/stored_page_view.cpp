#include "archive/stored_page_view.h"

#include <cstdint>
#include <string>

#include "archive/page_directory.h"
#include "screen/page_renderer.h"

namespace zz {

bool showStoredPageAt(PageDirectory& pages, PageRenderer& renderer, int position) {
    if (position < 0 || position >= pages.index().count()) return false;
    pages.setCurrentPosition(position);
    std::string data;
    if (!pages.readPageFile(position, data)) return false;
    renderer.showStoredPage(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return true;
}

}  // namespace zz
