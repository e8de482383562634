// The items of a dialog list as the system's combo box keeps them: in sorted order (or in the
// order of adding), with at most one selected. Both dialog backends without a list control of
// that kind keep their items here, so that they sort, search and select alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ListModel {
public:
    explicit ListModel(bool sorted = true) : sorted_(sorted) {}

    // Adds text: in a sorted list behind every item it does not sort before, so that equal texts
    // keep their order of adding; otherwise at the end. Sorting ignores the case of ASCII letters
    // and compares other bytes by value. The selected item stays selected. Returns its index.
    std::int32_t Add(const char* text);

    // Deletes item index; false when it names none. The selection goes with its item and stays
    // on its item when one before it goes.
    bool Delete(std::int32_t index);

    // Selects item index; an index that names no item clears the selection.
    void Select(std::int32_t index);

    std::int32_t Selected() const { return selected_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    const std::vector<std::string>& Items() const { return items_; }

    // The item's text; null when index names none.
    const char* Item(std::int32_t index) const;

    // Copies the item and its NUL into out when it fits in capacity bytes: a text is read whole
    // or not at all.
    bool Read(std::int32_t index, char* out, std::int32_t capacity) const;

    // The first item that begins with prefix, ignoring ASCII case, searched from item 1 to the
    // last and then item 0, as a combo box searches from its item 0; -1 when none does.
    std::int32_t FindPrefix(const char* prefix) const;

private:
    bool Names(std::int32_t index) const { return index >= 0 && index < Count(); }

    bool sorted_;
    std::vector<std::string> items_;
    std::int32_t selected_ = -1;
};
