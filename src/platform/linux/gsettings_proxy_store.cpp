/*
 * Reads and writes the desktop's proxy keys through GSettings. open only checks that the root
 * schema is installed; each read or apply then opens a new root object and lets tree collect it
 * with its child schemas, so no GLib object is held between calls. read prints the values that are
 * set, and apply gathers its writes on a delayed root, which it either applies as a whole or
 * reverts.
 */
#include "platform/linux/gsettings_proxy_store.h"

#include <algorithm>
#include <memory>
#include <utility>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "base/errors/errors.h"

namespace {

// These deleters pair each kind of GLib handle with its own release function, also when an
// exception leaves the scope. unique_ptr does not call them for a null pointer, so they need no
// check.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct KeyUnref {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};

using Settings = std::unique_ptr<GSettings, ObjectUnref>;
using Backend = std::unique_ptr<GSettingsBackend, ObjectUnref>;
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Key = std::unique_ptr<GSettingsSchemaKey, KeyUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Text = std::unique_ptr<gchar, Free>;
using Strv = std::unique_ptr<gchar*, StrvFree>;

// TRUE makes the lookup go on to the parent sources. The result is null when no schema source
// exists or the schema is not installed.
Schema lookUp(const std::string& id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return Schema(source ? g_settings_schema_source_lookup(source, id.c_str(), TRUE) : nullptr);
}

// g_object_get hands out a new reference, which the returned Schema owns and releases.
Schema schemaOf(GSettings* settings) {
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    return Schema(schema);
}

struct Node {
    std::string schema;
    Settings settings;
};

// The root's settings, then those of its child schemas. Made after the root was delayed, the
// children write into the root's pending change.
std::vector<Node> tree(Settings root, const std::string& rootSchema) {
    std::vector<Node> nodes;
    nodes.push_back({rootSchema, std::move(root)});
    // The list grows while it is walked, so grandchildren are reached too. An index is used
    // because push_back may move the nodes; the parent pointer stays good, since the GSettings
    // object itself does not move.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        GSettings* parent = nodes[i].settings.get();
        const Strv children(g_settings_schema_list_children(schemaOf(parent).get()));
        for (gchar** name = children.get(); *name; ++name) {
            Settings child(g_settings_get_child(parent, *name));
            // Writes name a schema by its full id, so the id is taken from the child's schema and
            // not from the child's short name in its parent.
            std::string id = g_settings_schema_get_id(schemaOf(child.get()).get());
            nodes.push_back({std::move(id), std::move(child)});
        }
    }
    return nodes;
}

}  // namespace

std::optional<GSettingsProxyStore> GSettingsProxyStore::open(BackendSource backend,
                                                             std::string rootSchema) {
    if (!lookUp(rootSchema)) {
        return std::nullopt;
    }
    return GSettingsProxyStore(std::move(backend), std::move(rootSchema));
}

GSettingsProxyStore::GSettingsProxyStore(BackendSource backend, std::string rootSchema)
    : m_backend(std::move(backend)), m_rootSchema(std::move(rootSchema)) {}

namespace {

// Needs an installed schema, which open has checked. A null backend selects GLib's default.
// GSettings takes references of its own, so the schema and backend held here may be released on
// return.
Settings openRoot(const GSettingsProxyStore::BackendSource& source, const std::string& id) {
    const Backend backend(source ? source() : nullptr);
    return Settings(g_settings_new_full(lookUp(id).get(), backend.get(), nullptr));
}

}  // namespace

GnomeProxySettings GSettingsProxyStore::read() const {
    GnomeProxySettings settings;
    for (const Node& node : tree(openRoot(m_backend, m_rootSchema), m_rootSchema)) {
        const Strv keys(g_settings_schema_list_keys(schemaOf(node.settings.get()).get()));
        for (gchar** key = keys.get(); *key; ++key) {
            // Null for a key at its default, unlike g_settings_get_value, which would return the
            // default and make it look set.
            const Variant value(g_settings_get_user_value(node.settings.get(), *key));
            if (value) {
                // FALSE leaves out type annotations: an empty string list is printed as [] and not
                // as @as []. Such text can be parsed again only with the key's type, which apply
                // takes from the schema.
                const Text text(g_variant_print(value.get(), FALSE));
                settings.set(node.schema, *key, text.get());
            }
        }
    }
    return settings;
}

void GSettingsProxyStore::apply(const std::vector<GnomeProxySettings::Write>& writes) const {
    Settings root = openRoot(m_backend, m_rootSchema);
    GSettings* pending = root.get();
    // Must come before tree, or the children would write straight to the backend. The plain
    // pointer remains usable after the move below, because the first node then owns the same
    // object.
    g_settings_delay(pending);
    const std::vector<Node> nodes = tree(std::move(root), m_rootSchema);
    for (const GnomeProxySettings::Write& write : writes) {
        const auto node = std::find_if(nodes.begin(), nodes.end(),
                                       [&](const Node& n) { return n.schema == write.schema; });
        if (node == nodes.end()) {
            continue;
        }
        GSettings* settings = node->settings.get();
        const Schema schema = schemaOf(settings);
        const char* key = write.key.c_str();
        // GLib treats setting a key that the schema lacks as a programming error and ends the
        // process, so the key is looked up first.
        if (!g_settings_schema_has_key(schema.get(), key)) {
            continue;
        }
        bool taken = g_settings_is_writable(settings, key);
        if (taken && !write.value) {
            g_settings_reset(settings, key);
        } else if (taken) {
            const Key type(g_settings_schema_get_key(schema.get(), key));
            const Variant value(g_variant_parse(g_settings_schema_key_get_value_type(type.get()),
                                                write.value->c_str(), nullptr, nullptr, nullptr));
            // Text that does not parse as the key's type gives null and stops here. The range is
            // checked before setting, because GLib expects the caller to pass only values the
            // schema allows.
            taken = value && g_settings_schema_key_range_check(type.get(), value.get()) &&
                    g_settings_set_value(settings, key, value.get());
        }
        if (!taken) {
            // Drops the writes of earlier rounds as well, since all nodes share one pending
            // change: if the third write is refused, the first two never reach the desktop.
            g_settings_revert(pending);
            // Names the key only: the value may be a password.
            throw StateError("the desktop refused the proxy setting " + write.schema + " " +
                             write.key);
        }
    }
    g_settings_apply(pending);
    // The default backend may write in the background (dconf does); the change is the desktop's
    // once this returns.
    g_settings_sync();
}
