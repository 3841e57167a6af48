#pragma once
// What the Ports page asks of the Ports list's state. PortsListState answers it in the
// application; tests bring a fake that records.

#include <string>

#include "QuaylightKit/list/FilterCategory.h"
#include "QuaylightKit/list/ListenerSortMode.h"
#include "QuaylightKit/listener/PortListener.h"

namespace quaylight {

class PortsActions {
public:
    virtual ~PortsActions() = default;

    virtual void setSearchText(std::string text) = 0;
    // A chip's choice, remembered as the last used filter.
    virtual void chooseFilter(FilterCategory filter) = 0;
    // A state's "Clear filters": not remembered.
    virtual void setFilter(FilterCategory filter) = 0;
    virtual void setSortMode(ListenerSortMode mode) = 0;
    virtual void clearExactScope() = 0;
    // Brings the listener's host app to the front.
    virtual void focusHost(const PortListener& listener) = 0;
};

}  // namespace quaylight
