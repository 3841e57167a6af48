/*
 * Builds the ports list the popover draws in three steps: narrow the scan to the exact agent
 * scope, build the list model, then flatten it into the listeners actually rendered.
 */
#include "Quaylight/popover/model/ListedPorts.h"

#include "Quaylight/popover/model/PopoverTexts.h"

namespace quaylight {

std::vector<std::string> ListedPorts::renderedIDs() const {
    std::vector<std::string> ids;
    ids.reserve(rendered.size());
    // The ids follow the rendered order, visible rows first.
    for (const auto& l : rendered) ids.push_back(l.id());
    return ids;
}

ListedPorts listedPorts(const PopoverInputs& inputs) {
    ListedPorts listed;
    // While no scan result is loaded, scoped, model and rendered all stay empty.
    if (const auto* result = std::get_if<ScanResult>(&inputs.ports.state)) {
        const auto& scope = inputs.ports.exactAgentScope;
        listed.scoped = scopedResult(*result, scope ? std::optional(scope->identity) : std::nullopt);
        listed.model = listModelFor(*listed.scoped, inputs);
        listed.rendered = renderedListeners(*listed.model, inputs.ports.showSystem);
    }
    return listed;
}

}  // namespace quaylight
