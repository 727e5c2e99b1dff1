#pragma once
// Showing a stored page of the current page directory on the screen, as the
// page dialogs, paging, printing and the slide show do.

namespace zz {

class PageDirectory;
class PageRenderer;

// Makes the entry at `position` the current page and replays its file on a
// fresh decoder. False with message 104 when the file cannot be read; the
// screen then keeps what it showed.
bool showStoredPageAt(PageDirectory& pages, PageRenderer& renderer, int position);

}  // namespace zz
