#pragma once
// What a screen reader gets when it asks a node for a child by an index the node does not
// have (one it counted a moment before, or any other): no child, and no crash.

#include <gtest/gtest.h>

#include <QAccessible>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace quaylight::test {

inline void expectNoChildOutOfRange(const QAccessibleInterface* node, const std::string& where) {
    ASSERT_NE(node, nullptr) << where;
    const int count = node->childCount();
    for (const int index : {-1, INT_MIN, count, count + 1, 1000, INT_MAX})
        EXPECT_EQ(node->child(index), nullptr) << where << ": child(" << index << ") of " << count;
}

// What a reader keeps of one walk: every node it met, and how many children it counted.
struct CountedNode {
    QAccessible::Id id;
    int children;
};

inline void countChildren(QAccessibleInterface* node, std::vector<CountedNode>& read, int depth = 0) {
    if (!node || !node->isValid() || depth > 30) return;
    const int children = node->childCount();
    read.push_back({QAccessible::uniqueId(node), children});
    for (int i = 0; i < children; ++i) countChildren(node->child(i), read, depth + 1);
}

inline std::vector<CountedNode> readChildCounts(QObject* top) {
    std::vector<CountedNode> read;
    countChildren(QAccessible::queryAccessibleInterface(top), read);
    return read;
}

// After a change: every node still there is asked for each child by the indexes counted
// before, and by indexes past its end now. Returns how many nodes now have fewer children.
inline int expectOldIndexesAnswered(const std::vector<CountedNode>& read, const std::string& where) {
    int fewer = 0;
    for (const auto& [id, counted] : read) {
        QAccessibleInterface* node = QAccessible::accessibleInterface(id);
        if (!node || !node->isValid()) continue;
        const int now = node->childCount();
        if (now < counted) ++fewer;
        for (int i = now; i < counted; ++i)
            EXPECT_EQ(node->child(i), nullptr) << where << ": child(" << i << ") of " << now << ", counted " << counted;
        expectNoChildOutOfRange(node, where);
    }
    return fewer;
}

}  // namespace quaylight::test
