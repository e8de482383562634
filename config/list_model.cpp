// A dialog list's items, order and selection.
#include "config/list_model.h"

#include <cstring>

namespace {

// Works on unsigned bytes, so bytes from 128 up sort after ASCII instead of turning negative. 'B'
// (66) becomes 66 - 65 + 97 = 98, 'b'.
unsigned char FoldAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Compares the first length bytes of a and b (all of them when length is -1), as strcmp does
// once ASCII letters are folded to lower case.
int CompareIgnoringCase(const char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; length == static_cast<std::size_t>(-1) || i < length; ++i) {
        const unsigned char x = FoldAscii(a[i]);
        const unsigned char y = FoldAscii(b[i]);
        // Equal zero bytes mean both texts ended, giving 0. A text that ends first differs at its
        // NUL and sorts first, so neither is read past its end even with length -1.
        if (x != y || x == 0) {
            return x - y;
        }
    }
    return 0;
}

}  // namespace

std::int32_t ListModel::Add(const char* text) {
    std::int32_t at = Count();
    if (sorted_) {
        for (std::int32_t i = 0; i < Count(); ++i) {
            // The strict comparison puts equals behind each other: adding "arial" to "Arial",
            // "Courier" passes the equal item and stops at "Courier", giving index 1.
            if (CompareIgnoringCase(text, items_[static_cast<std::size_t>(i)].c_str(),
                                    static_cast<std::size_t>(-1)) < 0) {
                at = i;
                break;
            }
        }
    }
    items_.insert(items_.begin() + at, text);
    // Inserting at or before the selected item moves it one place on. No selection (-1) is below
    // any index and stays -1.
    if (selected_ >= at) {
        ++selected_;
    }
    return at;
}

bool ListModel::Delete(std::int32_t index) {
    if (!Names(index)) {
        return false;
    }
    items_.erase(items_.begin() + index);
    // With item 2 selected, deleting item 0 makes the selection 1, while deleting item 2 clears
    // it.
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    return true;
}

void ListModel::Select(std::int32_t index) { selected_ = Names(index) ? index : -1; }

// The pointer refers to the stored string, so it must not be kept across an Add or Delete.
const char* ListModel::Item(std::int32_t index) const {
    return Names(index) ? items_[static_cast<std::size_t>(index)].c_str() : nullptr;
}

bool ListModel::Read(std::int32_t index, char* out, std::int32_t capacity) const {
    const char* text = Item(index);
    if (text == nullptr || capacity <= 0) {
        return false;
    }
    const std::size_t length = items_[static_cast<std::size_t>(index)].size();
    // The NUL needs a byte as well: a capacity of 1024 takes at most 1023 bytes of text. On
    // failure out is untouched.
    if (length >= static_cast<std::size_t>(capacity)) {
        return false;
    }
    std::memcpy(out, text, length + 1);
    return true;
}

std::int32_t ListModel::FindPrefix(const char* prefix) const {
    const std::size_t length = std::strlen(prefix);
    // Three items are tried in the order 1, 2, 0, and a single item as 0. An empty list never
    // enters the loop, so there is no remainder by zero. An empty prefix matches the first item
    // tried.
    for (std::int32_t step = 1; step <= Count(); ++step) {
        const std::int32_t i = step % Count();
        if (CompareIgnoringCase(items_[static_cast<std::size_t>(i)].c_str(), prefix, length) == 0) {
            return i;
        }
    }
    return -1;
}
