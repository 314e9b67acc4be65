// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <kestrova/core/Collection.h>

using namespace Kestrova::Platform;

namespace {

// Exercises a collection through a labelled item type: index and owner links, grouped update
// reports, and assignment. The collection subclass supplies its items through CreateItem and
// counts its Update calls, which the bracket test reads. Copying the label in Assign lets the last
// test tell copied items from the one that was there before.
class TNamedItem : public TCollectionItem {
public:
    std::string Label;
    std::string GetDisplayName() const override { return Label; }
    void Assign(const TPersistent& source) override {
        Label = dynamic_cast<const TNamedItem&>(source).Label;
    }
};

class TNamedItems : public TCollection {
public:
    int Updates = 0;
    // The cast holds because CreateItem makes nothing but TNamedItem.
    TNamedItem* Add() { return static_cast<TNamedItem*>(TCollection::Add()); }

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<TNamedItem>(); }
    void Update(TCollectionItem*) override { ++Updates; }
};

}  // namespace

TEST(Collection, ItemsKeepOrderAndKnowTheirIndex) {
    TNamedItems items;
    items.Add()->Label = "a";
    auto* b = items.Add();
    b->Label = "b";
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(b->Collection(), &items);
    EXPECT_EQ(b->GetOwner(), &items);
    EXPECT_EQ(items.Item(2), nullptr);
    // Removing the item in front moves b from index 1 to 0.
    items.Delete(0);
    EXPECT_EQ(b->Index(), 0);
}

TEST(Collection, UpdateBracketReportsOnce) {
    TNamedItems items;
    items.BeginUpdate();
    items.Add();
    items.Add();
    items.Clear();
    EXPECT_EQ(items.Updates, 0);
    items.EndUpdate();
    EXPECT_EQ(items.Updates, 1);
}

TEST(Collection, AssignCopiesItemByItem) {
    TNamedItems a;
    a.Add()->Label = "x";
    a.Add()->Label = "y";
    TNamedItems b;
    // This item must not survive the assignment: the count ends at 2, not 3.
    b.Add()->Label = "old";
    b.Assign(a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(static_cast<TNamedItem*>(b.Item(1))->Label, "y");
}
