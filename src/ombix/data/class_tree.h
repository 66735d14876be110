#pragma once

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "ombix/data/configuration.h"

namespace Ombix {

/// The longest text of a class tree in a file, in UTF-16 units.
inline constexpr unsigned kMaxClassTreeUnits = Configuration::kMaxStoredBytes / 2;

/// The "class_tree" document in the string record at the file's position. Throws `File_Corrupt`.
[[nodiscard]] QDomDocument readClassTreeDocument(File* file);

/// Writes a "class_tree" element as such a record. Throws `File_Cant_Write`, also if it could not be read back.
void writeClassTreeDocument(const QDomElement& root, File* file, int indent);

/// Stands on one node of a tree of element kinds, each with a configuration and a T.
///
/// Copies stand in the same tree, which lives as long as any of them. Nodes never move and are never removed. A move
/// to a node that does not exist creates it, empty.
template <class T>
class classTreeNode {
public:
    struct node;
    using Level = std::vector<std::unique_ptr<node>>;

    struct node {
        Configuration config;
        String tag;
        T info{};
        node* parent = nullptr;  ///< null on the top level
        unsigned id = 0;         ///< the index among its siblings
        unsigned depth = 0;
        Level children;
    };

    /// The visitor of `traverse` and `traverseNamed`. False ends either.
    struct doThis {
        virtual ~doThis() = default;
        virtual bool onNamedNode(const String& /*name*/, const String& /*xml*/, T* info) { return info != nullptr; }
        virtual bool onNodeInfo(T* info) = 0;

        std::vector<unsigned> path;  ///< the visited node's id, after those of its ancestors
    };

    /// A new tree of one empty node.
    classTreeNode() : top_(std::make_shared<Level>()), current_(nodeAt(nullptr, 0)) {}
    explicit classTreeNode(File* file) : classTreeNode() { read(file); }

    /// Loads a new tree from the file's position. Every child element becomes a child kind.
    void read(File* file) {
        const QDomDocument document = readClassTreeDocument(file);
        readElements(document.documentElement(), nullptr);
    }

    void write(File* file, int indent) const {
        QDomDocument document;
        QDomElement root = document.createElement("class_tree");
        writeElements(*top_, document, root);
        writeClassTreeDocument(root, file, indent);
    }

    /// A tree of its own with the same kinds, on its first node. `copyInfo(from, to)` is called for each kind.
    template <class CopyInfo>
    [[nodiscard]] classTreeNode copyTree(CopyInfo copyInfo) const {
        classTreeNode copy;
        copy.copyLevel(*top_, nullptr, copyInfo);
        return copy;
    }

    /// Compares the two handles' levels and all below them. An empty configuration here matches any.
    bool operator==(const classTreeNode& other) const {
        return sameLevel(levelBelow(current_->parent), other.levelBelow(other.current_->parent), getId());
    }

    void moveTo(unsigned id) { current_ = nodeAt(current_->parent, id); }
    void down(unsigned id) { current_ = nodeAt(current_, id); }
    void up() {
        assert(current_->parent);
        current_ = current_->parent;
    }
    /// To the first sibling with that tag, or else to a new last one.
    void moveToTag(const String& tag) {
        const Level& level = levelBelow(current_->parent);
        const auto found = std::find_if(level.begin(), level.end(), [&](const auto& kind) { return kind->tag == tag; });
        moveTo(static_cast<unsigned>(found - level.begin()));
    }
    /// The same among the children. A first child is preceded by an empty one.
    void downToTag(const String& tag) {
        down(0);
        moveToTag(tag);
    }

    [[nodiscard]] node& get() const { return *current_; }
    [[nodiscard]] const String& getTag() const { return current_->tag; }
    [[nodiscard]] T* getInfo() const { return &current_->info; }
    [[nodiscard]] unsigned getId() const { return current_->id; }
    [[nodiscard]] unsigned getDepth() const { return current_->depth; }
    void setConfig(const String& xml) { describe(*current_, Configuration(xml)); }

    /// The node with these ids from the top level down, or null. It creates nothing.
    [[nodiscard]] node* find(const std::vector<unsigned>& path) const {
        node* found = nullptr;
        for (const unsigned id : path) {
            const Level& level = levelBelow(found);
            if (id >= level.size()) {
                return nullptr;
            }
            found = level[id].get();
        }
        return found;
    }

    /// Calls `visit(node)` for the current level and all below it, a parent before its children, until it answers
    /// false. Meanwhile `path` leads to the node. The handle stays where it is.
    template <class Visit>
    bool forEach(std::vector<unsigned>& path, Visit visit) const {
        path.clear();
        return walk(levelBelow(current_->parent), path, visit);
    }

    bool traverse(doThis* visitor) const {
        return forEach(visitor->path, [visitor](node& kind) { return visitor->onNodeInfo(&kind.info); });
    }

    /// A node's name is `parentName` and the tags down to its own, joined with ".".
    bool traverseNamed(doThis* visitor, const QString& parentName = QString()) const {
        std::vector<QString> names{parentName};
        return forEach(visitor->path, [&](node& kind) {
            names.resize(visitor->path.size());
            const QString above = names.back();
            const QString tag = kind.tag;
            names.push_back(above.isEmpty() || tag.isEmpty() ? above + tag : above + u'.' + tag);
            return visitor->onNamedNode(names.back(), kind.config.toString(), &kind.info);
        });
    }

private:
    [[nodiscard]] Level& levelBelow(node* parent) const { return parent ? parent->children : *top_; }

    node* nodeAt(node* parent, unsigned id) {
        Level& level = levelBelow(parent);
        while (level.size() <= id) {
            auto added = std::make_unique<node>();
            added->parent = parent;
            added->id = static_cast<unsigned>(level.size());
            added->depth = parent ? parent->depth + 1 : 0;
            level.push_back(std::move(added));
        }
        return level[id].get();
    }

    static void describe(node& kind, const Configuration& config) {
        kind.config = config;
        kind.tag = config.getValue("tag");
    }

    void readElements(const QDomElement& outer, node* parent) {
        unsigned id = 0;
        for (QDomElement element = outer.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            node* kind = nodeAt(parent, id++);
            describe(*kind, element.cloneNode(false).toElement());
            if (element.hasChildNodes()) {
                nodeAt(kind, 0);
                readElements(element, kind);
            }
        }
    }

    static void writeElements(const Level& level, QDomDocument& document, QDomElement& outer) {
        for (const auto& kind : level) {
            const QDomElement& config = kind->config;
            QDomElement element = config.isNull() ? document.createElement("_placeholder_")
                                                  : document.importNode(config, true).toElement();
            outer.appendChild(element);
            writeElements(kind->children, document, element);
        }
    }

    template <class CopyInfo>
    void copyLevel(const Level& source, node* parent, CopyInfo& copyInfo) {
        for (const auto& original : source) {
            node* kind = nodeAt(parent, original->id);
            describe(*kind, original->config);
            copyInfo(original->info, kind->info);
            copyLevel(original->children, kind, copyInfo);
        }
    }

    static bool sameLevel(const Level& ours, const Level& theirs, unsigned from) {
        const auto same = [](const auto& a, const auto& b) {
            return (!a->config || a->config.toString() == b->config.toString()) && a->tag == b->tag &&
                   sameLevel(a->children, b->children, 0);
        };
        return ours.size() == theirs.size() && std::equal(ours.begin() + from, ours.end(), theirs.begin() + from, same);
    }

    template <class Visit>
    static bool walk(const Level& level, std::vector<unsigned>& path, Visit& visit) {
        const std::size_t depth = path.size();
        for (const auto& kind : level) {
            path.resize(depth + 1);
            path.back() = kind->id;
            if (!visit(*kind) || !walk(kind->children, path, visit)) {
                return false;
            }
            path.resize(depth + 1);
        }
        return true;
    }

    std::shared_ptr<Level> top_;
    node* current_;
};

}  // namespace Ombix
