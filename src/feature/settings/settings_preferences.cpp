/*
 * Loads, merges and stores the settings record by expanding the field table once per step, each
 * expansion calling a small template for one field. What that template does is settled at compile
 * time from the field's Row: a field whose Kind is NotStored is neither read nor written. A save
 * makes two passes: the checks run in table order, then the writes run in the order given by
 * writeOrder, through an array of function pointers built at compile time.
 */
#include "feature/settings/settings_preferences.h"

#include <array>
#include <cstddef>
#include <type_traits>

#include "core/repository/shared_preferences_repository.h"

namespace SettingsPreferences {

namespace {

template <Field F>
constexpr bool stored = !std::is_same_v<typename Row<F>::Kind, SettingStorage::NotStored>;

// Each field adds +1 or +0 to the leading 0, so the whole expansion is one constant sum.
#define SKARNELIO_FIELD(name, ...) +(stored<Field::name> ? 1 : 0)
constexpr std::size_t storedCount = 0 SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD);
#undef SKARNELIO_FIELD

// Whether the written orders of the stored fields number them from 1 to their count.
constexpr bool writeOrdersArePlaces() {
    // Slot n - 1 stands for order n. There are as many orders as slots, so if each is in range and
    // none repeats, no slot stays free. With the orders 1, 2, 2 the third finds slot 1 already
    // taken and the check fails.
    std::array<bool, storedCount> taken{};
    const auto take = [&taken](int order) {
        if (order < 1 || static_cast<std::size_t>(order) > storedCount || taken[order - 1]) {
            return false;
        }
        taken[order - 1] = true;
        return true;
    };
    bool places = true;
#define SKARNELIO_FIELD(name, ...) \
    places = places && (!stored<Field::name> || take(Row<Field::name>::writeOrder));
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return places;
}
static_assert(writeOrdersArePlaces(),
              "each stored setting needs a written order of its own, from 1 to their count");

template <Field F>
void readField(const SharedPreferencesRepository& preferences, SettingsState::Fields& fields) {
    // A field that is not stored keeps the default it got when `fields` was made. Its branch is
    // dropped at compile time, so its Kind needs no read function.
    if constexpr (stored<F>) {
        fields.*Row<F>::member = get<F>(preferences);
    }
}

template <Field F>
void takeField(const SettingsState& kept, const SettingsState& rest,
               SettingsState::Fields& fields) {
    fields.*Row<F>::member = Row<F>::of(stored<F> ? kept : rest);
}

template <Field F>
void check(const SettingsState& settings) {
    if constexpr (requires { Row<F>::Kind::check(Row<F>::of(settings), Row<F>::name); }) {
        Row<F>::Kind::check(Row<F>::of(settings), Row<F>::name);
    }
}

template <Field F>
void writeField(const SettingsState& settings, SharedPreferencesRepository& preferences) {
    if constexpr (requires { Row<F>::Kind::writtenIn(settings); }) {
        // The setting is passed over and its key is left untouched.
        if (!Row<F>::Kind::writtenIn(settings)) {
            return;
        }
    }
    set<F>(preferences, Row<F>::of(settings));
}

using WriteStep = void (*)(const SettingsState&, SharedPreferencesRepository&);

template <Field F>
constexpr void placeWrite(std::array<WriteStep, storedCount>& steps) {
    if constexpr (stored<F>) {
        // Order 1 goes to slot 0. The static_assert above ensures that every slot gets filled, so
        // write() never calls a null pointer.
        steps[Row<F>::writeOrder - 1] = &writeField<F>;
    }
}

// The writes of the stored fields, in their written order.
constexpr std::array<WriteStep, storedCount> writeSteps = [] {
    std::array<WriteStep, storedCount> steps{};
#define SKARNELIO_FIELD(name, ...) placeWrite<Field::name>(steps);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return steps;
}();

}  // namespace

SettingsState read(const SharedPreferencesRepository& preferences) {
    SettingsState::Fields fields;
#define SKARNELIO_FIELD(name, ...) readField<Field::name>(preferences, fields);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return SettingsState(std::move(fields));
}

SettingsState withStoredFields(const SettingsState& kept, const SettingsState& rest) {
    SettingsState::Fields fields;
#define SKARNELIO_FIELD(name, ...) takeField<Field::name>(kept, rest, fields);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    return SettingsState(std::move(fields));
}

void write(const SettingsState& settings, SharedPreferencesRepository& preferences) {
#define SKARNELIO_FIELD(name, ...) check<Field::name>(settings);
    SKARNELIO_SETTINGS_STATE_FIELDS(SKARNELIO_FIELD)
#undef SKARNELIO_FIELD
    // One write of the file for the whole record, which reaches the disk whole.
    preferences.batchOrThrow([&] {
        for (const WriteStep step : writeSteps) {
            step(settings, preferences);
        }
    });
}

}  // namespace SettingsPreferences
