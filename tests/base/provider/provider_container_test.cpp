#include "base/provider/provider_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/event_loop.h"

namespace {

struct Service {
    explicit Service(std::string n, std::vector<std::string>* log = nullptr)
        : name(std::move(n)), destroyed(log) {}
    ~Service() {
        if (destroyed) {
            destroyed->push_back(name);
        }
    }
    std::string name;
    std::vector<std::string>* destroyed;
};

int created = 0;

const Provider<Service> runProvider{"runProvider", [](ProviderContainer&) {
                                        ++created;
                                        return std::make_shared<Service>("default");
                                    }};
const Provider<Service> unimplementedProvider{"configProvider", Provider<Service>::Unimplemented{}};
const Provider<Service> watchedProvider{"watchedProvider",
                                        [](ProviderContainer&) {
                                            ++created;
                                            return std::make_shared<Service>("watched");
                                        },
                                        ProviderLifetime::WhileWatched};

class ProviderContainerTest : public ::testing::Test {
protected:
    void SetUp() override { created = 0; }
};

}  // namespace

TEST_F(ProviderContainerTest, MakesValueOnceOnFirstUse) {
    ProviderContainer container;
    EXPECT_FALSE(container.isAlive(runProvider));
    auto first = container.read(runProvider);
    auto second = container.read(runProvider);
    EXPECT_EQ(first, second);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first->name, "default");
}

TEST_F(ProviderContainerTest, OverrideWinsOverDefault) {
    ProviderContainer container;
    container.overrideWithValue(runProvider, std::make_shared<Service>("override"));
    EXPECT_EQ(container.read(runProvider)->name, "override");
    EXPECT_EQ(created, 0);

    ProviderContainer other;  // overrides belong to one container
    EXPECT_EQ(other.read(runProvider)->name, "default");
}

TEST_F(ProviderContainerTest, UnimplementedDefaultThrowsUntilOverridden) {
    ProviderContainer container;
    EXPECT_THROW(container.read(unimplementedProvider), UnimplementedError);
    EXPECT_FALSE(container.isAlive(unimplementedProvider));

    ProviderContainer started;
    started.overrideWith(unimplementedProvider, [](ProviderContainer&) {
        return std::make_shared<Service>("from start-up");
    });
    EXPECT_EQ(started.read(unimplementedProvider)->name, "from start-up");
}

TEST_F(ProviderContainerTest, WatchedValueIsFreedWithLastWatcherAndMadeAgain) {
    std::vector<std::string> destroyed;
    const Provider<Service> provider{"p",
                                     [&](ProviderContainer&) {
                                         ++created;
                                         return std::make_shared<Service>(
                                             "v" + std::to_string(created), &destroyed);
                                     },
                                     ProviderLifetime::WhileWatched};
    ProviderContainer container;
    {
        auto a = container.watch(provider);
        auto b = container.watch(provider);
        EXPECT_EQ(a.get(), b.get());
        a.reset();
        EXPECT_TRUE(container.isAlive(provider));
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_FALSE(container.isAlive(provider));
    EXPECT_EQ(destroyed, std::vector<std::string>{"v1"});

    auto again = container.watch(provider);
    EXPECT_EQ(again->name, "v2");
    EXPECT_EQ(created, 2);
}

TEST_F(ProviderContainerTest, UnwatchedReadOfWatchedProviderIsFreedOnNextTurn) {
    ProviderContainer container;
    container.read(watchedProvider);
    EXPECT_TRUE(container.isAlive(watchedProvider));
    processEvents();
    EXPECT_FALSE(container.isAlive(watchedProvider));

    auto kept = container.watch(watchedProvider);  // a watcher keeps it past the turn
    processEvents();
    EXPECT_TRUE(container.isAlive(watchedProvider));
}

TEST_F(ProviderContainerTest, RunValuesSurviveWithoutWatchers) {
    ProviderContainer container;
    { auto w = container.watch(runProvider); }
    processEvents();
    EXPECT_TRUE(container.isAlive(runProvider));
}

TEST_F(ProviderContainerTest, ValuesAreFreedNewestFirstAndMayDependOnEachOther) {
    std::vector<std::string> destroyed;
    const Provider<Service> base{
        "base", [&](ProviderContainer&) { return std::make_shared<Service>("base", &destroyed); }};
    struct Dependent {
        std::shared_ptr<Service> base;
        std::vector<std::string>* destroyed = nullptr;
        ~Dependent() { destroyed->push_back("dependent"); }
    };
    const Provider<Dependent> dependent{"dependent", [&](ProviderContainer& c) {
                                            auto d = std::make_shared<Dependent>();
                                            d->base = c.read(base);
                                            d->destroyed = &destroyed;
                                            return d;
                                        }};
    {
        ProviderContainer container;
        EXPECT_EQ(container.read(dependent)->base->name, "base");
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dependent", "base"}));
}

extern const Provider<Service> cycleB;
const Provider<Service> cycleA{"cycleA", [](ProviderContainer& c) { return c.read(cycleB); }};
const Provider<Service> cycleB{"cycleB", [](ProviderContainer& c) { return c.read(cycleA); }};

TEST_F(ProviderContainerTest, CycleIsReportedNotRecursedForever) {
    ProviderContainer container;
    EXPECT_THROW(container.read(cycleA), StateError);
    EXPECT_FALSE(container.isAlive(cycleA));
    EXPECT_FALSE(container.isAlive(cycleB));
}

TEST_F(ProviderContainerTest, WatchOutlivingContainerIsHarmless) {
    ProviderWatch<Service> watch;
    {
        ProviderContainer container;
        watch = container.watch(watchedProvider);
    }
    watch.reset();  // must not touch the gone container
    SUCCEED();
}

TEST_F(ProviderContainerTest, FamilyGivesOneProviderPerArgument) {
    const ProviderFamily<Service, std::string> family{
        "searchProvider", [](ProviderContainer&, const std::string& term) {
            return std::make_shared<Service>(term);
        }};
    EXPECT_EQ(&family("a"), &family("a"));
    EXPECT_NE(&family("a"), &family("b"));
    ProviderContainer container;
    auto a = container.watch(family("a"));
    auto b = container.watch(family("b"));
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(b->name, "b");

    container.overrideWithValue(family("c"), std::make_shared<Service>("overridden"));
    EXPECT_EQ(container.read(family("c"))->name, "overridden");
}
