/*
 * Turns JSON text into an object tree and reports the problems it meets by location. A private
 * scanner checks nesting and repeated keys, Json::parse builds the document, and LoadDocument then
 * drives the rest inside one load batch: BuildObject recurses over the tree, ResolveAll connects
 * references, and OnEdited runs last. The steps share path_ and fields_ (where reading is now,
 * used in messages), current_ (the holder of the fields being loaded), and edited_ and pending_
 * (work put off until the tree is complete). Problems are counted in errors_ instead of stopping
 * the build, and that count decides at the end whether the tree is kept or destroyed.
 */
#include "engine/content/ContentLoader.h"

#include "engine/platform/EchoText.h"
#include "engine/platform/Files.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <set>
#include <unordered_set>

namespace engine {

namespace {

// nlohmann's syntax messages quote the text of the token they stopped in ("...; last read:
// '"SECRETTOKA\q'; expected ..."). That text may be a key or token of the services block, so it
// is never echoed: the message keeps its location and reason, and the token's kind when it is
// one of the parser's own names.
std::string WithoutTokenText(const std::string& reason) {
    // Everything from "; last read: " on is dropped, and at most one known "; expected ..." ending
    // is put back. For example "invalid literal; last read: 'abc'; expected '}'" becomes "invalid
    // literal; expected '}'".
    const std::size_t read = reason.find("; last read: ");
    if (read == std::string::npos) return reason;
    std::string out = reason.substr(0, read);
    static constexpr std::string_view kExpected[] = {
        "true literal", "false literal", "null literal", "string literal", "number literal", "'['", "'{'", "']'",
        "'}'", "':'", "','", "end of input", "'[', '{', or a literal", "value"};
    // Searches from the end because the quoted token may itself contain "; expected ". The exact
    // match against kExpected then keeps such token text out of the message, since an ending that
    // is not in the list is dropped. The 11 below is the length of "; expected ".
    const std::size_t expected = reason.rfind("; expected ");
    if (expected != std::string::npos && expected > read) {
        const std::string_view what = std::string_view(reason).substr(expected + 11);
        for (std::string_view known : kExpected)
            if (what == known) return out + "; expected " + std::string(known);
    }
    return out;
}

// Error and FileError share one count against this cap, and Warning has its own. With 130
// problems, 100 are listed and LoadDocument adds a line saying 30 more.
constexpr std::size_t kMaxReported = 100;  // problem lines per file; the rest are counted

// Cuts an over-long message (a huge value echoed back) at a character boundary and escapes
// control bytes, so what a file holds cannot reach a terminal raw (EchoText.h).
std::string Clip(const std::string& s) { return EchoText(s, ContentLimits::kMaxMessage); }

std::string Quoted(std::string_view s) { return Clip("\"" + std::string(s) + "\""); }

// 1-based line and column of byte `offset`.
std::string LineColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') { ++line; lineStart = i + 1; }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// What the parser does not check: nesting deeper than `maxDepth` (checked before parsing, so
// that nothing downstream recurses that deep; the scan stops there) and a key given twice in
// one object (the parser would silently keep the last).
struct Structure {
    // npos in either position means that nothing was found. The duplicate view points into the
    // scanned text, so that text must outlive this struct.
    std::size_t tooDeepAt = std::string_view::npos;
    std::size_t duplicateAt = std::string_view::npos;  // the first repeated key
    std::string_view duplicate;
};

// The keys of the objects open in the scan, innermost last. An object's keys are compared
// one by one while it has few (most have a handful: no allocation per key or object); one
// that grows past kFewKeys moves its keys into a set.
class OpenKeys {
public:
    void OpenObject() { open_.push_back({keys_.size(), nullptr}); }
    void OpenList() { open_.push_back({kList, nullptr}); }
    // Cutting keys_ back to where the closing object began exposes the keys of the enclosing
    // object again, so its later keys are still compared with its earlier ones. Lists own no keys
    // and leave keys_ alone. Something must be open when this is called.
    void Close() {
        if (open_.back().first != kList) keys_.resize(open_.back().first);
        open_.pop_back();
    }
    std::size_t depth() const { return open_.size(); }
    bool inObject() const { return !open_.empty() && open_.back().first != kList; }
    // Adds a key of the innermost object; false if it already had it.
    bool Add(std::string_view key) {
        // The innermost entry must be an object, which the caller checks with inObject(). For a
        // list, first would be kList and not an index into keys_.
        auto& [first, many] = open_.back();
        if (many) return many->insert(key).second;
        for (std::size_t k = first; k < keys_.size(); ++k)
            if (keys_[k] == key) return false;
        keys_.push_back(key);
        // The 17th distinct key triggers the move: all 17 go into the set and keys_ shrinks back
        // to first. Objects nested below then start at that same index, which is fine because this
        // object no longer uses keys_.
        if (keys_.size() - first > kFewKeys) {
            many = std::make_unique<std::set<std::string_view>>(keys_.begin() + static_cast<std::ptrdiff_t>(first), keys_.end());
            keys_.resize(first);
        }
        return true;
    }

private:
    static constexpr std::size_t kList = std::string_view::npos;
    static constexpr std::size_t kFewKeys = 16;
    std::vector<std::string_view> keys_;
    // Per open list or object: where its keys start in keys_ (kList for a list), and its
    // set once it has many.
    std::vector<std::pair<std::size_t, std::unique_ptr<std::set<std::string_view>>>> open_;
};

// Runs on raw text that may not be valid JSON, so it tracks only strings and brackets and leaves
// syntax errors to the parser. Brackets inside strings do not count towards the depth. It goes on
// after the first repeated key, since nesting that is too deep may still follow and matters more.
Structure CheckStructure(std::string_view text, int maxDepth) {
    Structure out;
    OpenKeys open;
    bool inString = false, escape = false;
    std::size_t stringStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escape) {
                escape = false;
            } else if (c == '\\') {
                escape = true;
            } else if (c == '"') {
                inString = false;
                if (!open.inObject() || out.duplicateAt != std::string_view::npos) continue;
                // A string is a key only if a colon follows it after optional JSON whitespace;
                // otherwise it is a value and may repeat freely.
                std::size_t next = text.find_first_not_of(" \t\r\n", i + 1);
                if (next == std::string_view::npos || text[next] != ':') continue;
                std::string_view key = text.substr(stringStart + 1, i - stringStart - 1);
                if (!open.Add(key)) {
                    out.duplicateAt = stringStart;
                    out.duplicate = key;
                }
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            stringStart = i;
        } else if (c == '[' || c == '{') {
            // Tested before the bracket is opened, so with a limit of 128 the 128th level is
            // accepted and the 129th opening bracket is reported.
            if (static_cast<int>(open.depth()) >= maxDepth) {
                out.tooDeepAt = i;
                return out;
            }
            if (c == '{') open.OpenObject();
            else open.OpenList();
        } else if ((c == ']' || c == '}') && open.depth() > 0) {
            open.Close();
        }
    }
    return out;
}

// Why `name` cannot be an object name, or empty if it can.
std::string BadObjectName(const std::string& name) {
    if (name.empty()) return "must not be empty";
    if (name.find('/') != std::string::npos) return "must not contain \"/\" (it separates names in object paths)";
    if (name == "." || name == "..") return "\".\" and \"..\" are reserved for object paths";
    return {};
}

// Counts o itself as well as everything below it, which is exactly what copying it as a template
// adds to a file's totals.
void CountTree(const Object& o, std::size_t& objects, std::size_t& components) {
    ++objects;
    components += o.components().size();
    for (const Object* c : o.children()) CountTree(*c, objects, components);
}

// Compares whole segments: "a/../b" and "a/.." match, while "a..b" does not. On the last segment
// slash is npos, and substr then yields the whole rest.
bool HasDotDotSegment(std::string_view path) {
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        if (path.substr(0, slash) == "..") return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

}  // namespace

ContentLoader::ContentLoader(Host& host, const TypeRegistry& registry, World& world, std::string file)
    : host_(host), registry_(registry), world_(world), file_(std::move(file)) {}

// ---- problems ----
std::string ContentLoader::Location() const {
    // Joins fields with dots, except that an index or key in brackets attaches directly: fields
    // "Type", "list", "[2]" under Root/Child give "file: Root/Child: Type.list[2]: ". The result
    // ends in ": ", so callers append the message as it is.
    std::string s = file_ + ": ";
    if (!path_.empty()) s += path_ + ": ";
    if (!fields_.empty()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (i > 0 && (fields_[i].empty() || fields_[i][0] != '[')) s += '.';
            s += fields_[i];
        }
        s += ": ";
    }
    return s;
}

void ContentLoader::Error(const std::string& message) {
    // The counter rises even when the line is no longer reported, because errors_ also decides
    // whether the load fails and how many problems the closing line mentions.
    if (errors_++ < kMaxReported) host_.Report(Clip(Location() + message));
}

void ContentLoader::Warning(const std::string& message) {
    if (warnings_++ < kMaxReported) host_.Warn(Clip(Location() + message));
}

void ContentLoader::FileError(const std::string& message) {
    // Leaves out the object path and fields, since these problems arise before there is an object
    // to point to.
    if (errors_++ < kMaxReported) host_.Report(Clip(file_ + ": " + message));
}

// ---- lookups ----
void ContentLoader::ResolveLater(std::string path, std::function<std::string(Object*)> assign) {
    // Location() is taken now because path_ and fields_ will have moved on by the time ResolveAll
    // runs. The holder comes from current_, so whoever calls loadFields must set current_ first.
    pending_.push_back({ObjectHandle(current_), std::move(path), Location(), std::move(assign)});
}

const Object* ContentLoader::FindTemplate(std::string_view name) {
    std::string problem;
    const Object* t = host_.LoadTemplate(name, "template", problem);
    if (!t) Error(problem);
    return t;
}

// The host may accept the name without reading the template yet. An empty function means the name
// was refused and the error is already recorded.
std::function<const Object*()> ContentLoader::FindTemplateLater(std::string_view name) {
    std::string problem;
    auto load = host_.LaterTemplate(name, problem);
    if (!load) Error(problem);
    return load;
}

const Object* ContentLoader::FindAsset(std::string_view name) {
    std::string problem;
    const Object* a = host_.LoadTemplate(name, "asset", problem);
    if (!a) Error(problem);
    return a;
}

// Needs root_ set and the tree complete, so that a reference can reach objects that come later in
// the file. It also runs when the build already recorded errors, so bad references are listed in
// the same pass.
void ContentLoader::ResolveAll() {
    for (Pending& p : pending_) {
        Object* from = p.from.Get();
        // The holder may have gone since the field was read; its reference is then dropped without
        // a message.
        if (!from) continue;
        Object* target = nullptr;
        std::string problem;
        std::string_view path = p.path;
        if (path.empty()) {
            problem = "empty object path (write \".\" for the object itself, null for none)";
        } else if (path[0] == '/') {
            // Absolute within the file: "/Root/Child".
            path.remove_prefix(1);
            // The first segment must be the root's own name. "/Root/Child" looks up "Child" below
            // the root, while "/Root" has no further slash and gives the root itself.
            std::size_t slash = path.find('/');
            if (root_ && path.substr(0, slash) == root_->name())
                target = slash == std::string_view::npos ? root_ : root_->FindChild(path.substr(slash + 1));
            if (!target) problem = "no object at " + Quoted(p.path) + " (absolute paths start at the file's root \"/" +
                                   (root_ ? root_->name() : std::string()) + "\")";
        } else {
            target = from->FindChild(path);
            if (!target) problem = "no object at " + Quoted(p.path);
        }
        // assign returns an empty string when it accepts the target, or says why it does not, for
        // example when the object does not suit the field.
        if (target) problem = p.assign(target);
        // Reports directly instead of through Error(), which would add the current location rather
        // than the one saved when the field was read. The counting and the cap are the same.
        if (!problem.empty() && errors_++ < kMaxReported) host_.Report(Clip(p.location + problem));
    }
    pending_.clear();
    // These callbacks wait until every pending reference has been handled, so they may read fields
    // that refer to other objects.
    for (auto& fn : afterReferences_) fn();
    afterReferences_.clear();
}

// ---- reading ----
Object* ContentLoader::LoadFile(const std::filesystem::path& path) {
    Json doc;
    return ReadDocument(path, doc) ? LoadDocument(doc) : nullptr;
}

bool ContentLoader::ReadDocument(const std::filesystem::path& path, Json& out) {
    Files::ReadFailure failure;
    // The size cap is handed to the read itself, so the failure kind can tell an oversized file
    // from a missing or unreadable one.
    std::optional<std::string> text = Files::Read(path, ContentLimits::kMaxFileBytes, failure);
    if (text) return Parse(*text, out);
    switch (failure.kind) {
        case Files::ReadFailure::Kind::Missing: FileError("file not found"); break;
        case Files::ReadFailure::Kind::NotAFile: FileError("not a regular file"); break;
        case Files::ReadFailure::Kind::TooLarge:
            FileError("file is larger than " + std::to_string(ContentLimits::kMaxFileBytes >> 20) + " MiB");
            break;
        case Files::ReadFailure::Kind::Unreadable: FileError("cannot be read: " + failure.reason); break;
    }
    return false;
}

bool ContentLoader::Parse(std::string_view text, Json& out) {
    // Must come before Json::parse, so that text nested too deeply is turned away before the
    // parser or BuildObject works through it.
    Structure st = CheckStructure(text, ContentLimits::kMaxJsonDepth);
    if (st.tooDeepAt != std::string_view::npos) {
        FileError(LineColumn(text, st.tooDeepAt) + ": lists and objects nested deeper than " +
                  std::to_string(ContentLimits::kMaxJsonDepth) + " levels");
        return false;
    }
    try {
        out = Json::parse(text.begin(), text.end());
        // Reached only when the syntax is valid, so a syntax error is reported in preference to a
        // repeated key.
        if (st.duplicateAt == std::string_view::npos) return true;
        FileError(LineColumn(text, st.duplicateAt) + ": key " + Quoted(st.duplicate) + " appears twice in one object");
        return false;
    } catch (const Json::parse_error& e) {
        // nlohmann's text: "[json.exception.parse_error.101] parse error at line 3, column 7: what".
        std::string what = e.what();
        std::size_t at = what.find("parse error at line ");
        std::string where, reason;
        if (at != std::string::npos) {
            std::size_t colon = what.find(": ", at);
            where = what.substr(at + 15, colon == std::string::npos ? std::string::npos : colon - at - 15);
            reason = colon == std::string::npos ? "syntax error" : what.substr(colon + 2);
        } else {
            where = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
            std::size_t colon = what.find(": ");
            reason = colon == std::string::npos ? what : what.substr(colon + 2);
        }
        FileError(where + ": " + WithoutTokenText(reason));
        return false;
    } catch (const Json::exception& e) {
        FileError(std::string("invalid JSON: ") + e.what());
        return false;
    }
}

Object* ContentLoader::LoadText(std::string_view text) {
    Json doc;
    return Parse(text, doc) ? LoadDocument(doc) : nullptr;
}

Object* ContentLoader::LoadDocument(const Json& doc) {
    assert(!used_ && "a ContentLoader builds one file once");
    used_ = true;
    // BeginLoad and EndLoad must stay paired. The tree is finished or destroyed in between, so
    // there must be no early return before EndLoad.
    world_.BeginLoad();
    // BuildObject can return a root although errors were recorded inside it; null means that the
    // document itself was not an object. Success is therefore judged by errors_ and not by root_.
    root_ = BuildObject(doc, nullptr, "(root)");
    if (root_) ResolveAll();
    // OnEdited waits for a file without errors, so components do not bake data from half-loaded
    // fields or unresolved references. edited_ holds handles because one OnEdited may destroy a
    // component that is still to come, and Get() then yields null.
    if (errors_ == 0) {
        // Creation order: parents before children, a copy's components before overrides;
        // a component both copied and overridden runs once, at its first place.
        std::unordered_set<const Component*> ran;
        ran.reserve(edited_.size());
        for (auto& h : edited_)
            if (Component* c = h.Get(); c && ran.insert(c).second) c->OnEdited();
    }
    edited_.clear();
    if (warnings_ > kMaxReported)
        host_.Warn(file_ + ": " + std::to_string(warnings_ - kMaxReported) + " more warnings not listed");
    if (errors_ > 0) {
        if (errors_ > kMaxReported)
            host_.Report(file_ + ": " + std::to_string(errors_ - kMaxReported) + " more problems not listed");
        // Still dormant: no creation hook has run, so none of destruction runs either.
        if (root_) world_.DestroyNow(*root_);
        root_ = nullptr;
    }
    world_.EndLoad();
    return root_;
}

// ---- building ----
void ContentLoader::LoadPose(Object& object, const Json& j) {
    if (auto it = j.find("active"); it != j.end()) {
        FieldScope s(*this, "active");
        bool active;
        if (FieldTraits<bool>::Load(active, *it, *this)) object.SetActive(active);
    }
    if (auto it = j.find("position"); it != j.end()) {
        FieldScope s(*this, "position");
        Vec3 p;
        if (FieldTraits<Vec3>::Load(p, *it, *this)) object.transform().SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        FieldScope s(*this, "rotation");
        Quat q;
        if (FieldTraits<Quat>::Load(q, *it, *this)) object.transform().SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        FieldScope s(*this, "scale");
        double d;
        Vec3 v;
        // A plain number scales evenly: 2 becomes (2, 2, 2). Anything else must load as a Vec3.
        if (it->is_number()) {
            if (LoadNumber(*it, d, *this)) object.transform().SetLocalScale(Vec3(static_cast<float>(d)));
        } else if (FieldTraits<Vec3>::Load(v, *it, *this)) {
            object.transform().SetLocalScale(v);
        }
    }
}

void ContentLoader::LoadComponents(Object& object, const Json& list) {
    if (!list.is_array()) {
        FieldScope s(*this, "components");
        Error("expected a list of components, got " + JsonTypeName(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& cj = list[i];
        // Until the type is known, messages name the component by its index, such as
        // "components[3]"; after that the type name takes its place.
        const std::string slot = "components[" + std::to_string(i) + "]";
        if (!cj.is_object()) {
            FieldScope s(*this, slot);
            Error("expected a component {\"type\": ...}, got " + JsonTypeName(cj));
            continue;
        }
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string()) {
            FieldScope s(*this, slot);
            Error(t == cj.end() ? "missing \"type\"" : "\"type\" must be a string, got " + JsonTypeName(*t));
            continue;
        }
        const std::string typeName = t->get<std::string>();
        const RegisteredType* type = registry_.Find(typeName);
        if (!type) {
            FieldScope s(*this, slot);
            Error("unknown component type " + Quoted(typeName));
            continue;
        }
        // Ends the whole list instead of skipping one entry, so a very long list gives one message
        // and not one per component.
        if (components_ >= ContentLimits::kMaxComponents) {
            FieldScope s(*this, slot);
            Error("more than " + std::to_string(ContentLimits::kMaxComponents) + " components in one file");
            return;
        }
        FieldScope s(*this, typeName);
        bool enabled = true;
        if (auto e = cj.find("enabled"); e != cj.end()) {
            FieldScope es(*this, "enabled");
            FieldTraits<bool>::Load(enabled, *e, *this);
        }
        Component& c = object.AddComponent(type->create(), type);
        ++components_;
        if (!enabled) c.SetEnabled(false);
        // ResolveLater reads current_ while the fields load, so it must name this object before
        // loadFields runs.
        current_ = &object;
        // "type" and "enabled" are the loader's; every other key is a field of the type.
        type->loadFields(c, cj, *this, {"type", "enabled"});
        edited_.emplace_back(&c);
    }
}

void ContentLoader::ApplySet(Object& copy, const Json& set, std::string_view templateName) {
    FieldScope s(*this, "set");
    if (!set.is_object()) {
        Error("expected an object of overrides {\"Child/Path:Type\": {fields}}, got " + JsonTypeName(set));
        return;
    }
    // Two keys naming the same target would load one field twice while references of the
    // first load still wait to be resolved; refuse it.
    std::vector<const void*> seen;
    auto once = [&](const void* target) {
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) {
            Error("another key of this \"set\" already names the same target");
            return false;
        }
        seen.push_back(target);
        return true;
    };
    for (auto it = set.begin(); it != set.end(); ++it) {
        const std::string key = it.key();
        const Json& value = it.value();
        FieldScope ks(*this, "[" + Quoted(key) + "]");
        // Splits at the last colon: "Child/Path:Type" gives the path and the type, and ":Type"
        // gives an empty path, meaning the copy itself. Without a colon, substr(0, npos) keeps the
        // whole key as the path and the value overrides the object's pose.
        std::size_t colon = key.rfind(':');
        const std::string objectPath = key.substr(0, colon);
        if (!objectPath.empty() && (objectPath[0] == '/' || HasDotDotSegment(objectPath))) {
            Error("the object path must stay inside the template copy (no leading \"/\", no \"..\")");
            continue;
        }
        Object* target = objectPath.empty() || objectPath == "." ? &copy : copy.FindChild(objectPath);
        if (!target) {
            Error("no object " + Quoted(objectPath) + " in template " + Quoted(templateName));
            continue;
        }
        if (!value.is_object()) {
            Error("expected an object, got " + JsonTypeName(value));
            continue;
        }
        if (colon == std::string::npos) {
            // Object overrides: "Child/Path": {"active": false, "position": [...]}.
            if (!once(target)) continue;
            for (auto k = value.begin(); k != value.end(); ++k)
                if (k.key() != "active" && k.key() != "position" && k.key() != "rotation" && k.key() != "scale") {
                    FieldScope fs(*this, k.key());
                    Error("unknown key (an object override has active, position, rotation, scale; "
                          "component fields are set with \"Path:Type\")");
                }
            LoadPose(*target, value);
            continue;
        }
        const std::string typeName = key.substr(colon + 1);
        const RegisteredType* type = registry_.Find(typeName);
        if (!type) {
            Error("unknown component type " + Quoted(typeName));
            continue;
        }
        Component* component = nullptr;
        // Takes the first live component whose type is exactly this one; when an object has
        // several of the same type, the later ones cannot be reached from "set".
        for (auto& c : target->components())
            if (!c->destroyed() && c->type() == type) { component = c.get(); break; }
        if (!component) {
            Error("object " + Quoted(objectPath.empty() ? target->name() : objectPath) + " of template " +
                  Quoted(templateName) + " has no " + typeName);
            continue;
        }
        if (!once(component)) continue;
        if (auto e = value.find("enabled"); e != value.end()) {
            FieldScope es(*this, "enabled");
            bool enabled;
            if (FieldTraits<bool>::Load(enabled, *e, *this)) component->SetEnabled(enabled);
        }
        current_ = target;
        type->loadFields(*component, value, *this, {"enabled"});
        // EditedCopy has already listed this component, and LoadDocument drops the repeat, so
        // OnEdited still runs once and sees the overridden fields.
        edited_.emplace_back(component);
    }
}

// Must run right after Instantiate, before overrides and extra components add their own entries,
// so that the copy's components keep their creation order in edited_.
void ContentLoader::EditedCopy(const Object& copy) {
    for (const auto& c : copy.components()) edited_.emplace_back(c.get());
    for (const Object* child : copy.children()) EditedCopy(*child);
}

Object* ContentLoader::BuildObject(const Json& j, Object* parent, const std::string& placeholder) {
    // A copy, because path_ changes while this object and its children are read. Restore puts it
    // back on every way out, so the next sibling's messages start from the right parent.
    const std::string parentPath = path_;
    struct Restore {
        std::string& path;
        std::string value;
        ~Restore() { path = std::move(value); }
    } restore{path_, parentPath};
    auto pathOf = [&](const std::string& n) { return parent ? parentPath + "/" + n : n; };
    path_ = pathOf(placeholder);
    if (!j.is_object()) {
        Error("expected an object {\"name\": ...}, got " + JsonTypeName(j));
        return nullptr;
    }
    if (objects_ >= ContentLimits::kMaxObjects) {
        // The flag belongs to the whole file, so the limit is reported once even though every
        // remaining object ends up here.
        if (!tooManyObjects_) Error("more than " + std::to_string(ContentLimits::kMaxObjects) + " objects in one file");
        tooManyObjects_ = true;
        return nullptr;
    }
    // Goes by the presence of the key and not its value, so an instance with a bad template is not
    // also blamed for a missing name or a stray "set".
    const bool instance = j.contains("template");

    std::string name;
    bool named = false;
    if (auto it = j.find("name"); it != j.end()) {
        FieldScope s(*this, "name");
        if (!it->is_string()) {
            Error("expected a string, got " + JsonTypeName(*it));
        } else if (std::string why = BadObjectName(it->get<std::string>()); !why.empty()) {
            Error(why);
        } else {
            name = it->get<std::string>();
            named = true;
            path_ = pathOf(name);
        }
    } else if (!instance) {
        FieldScope s(*this, "name");
        Error("missing (every object needs a name)");
    }

    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name" || k == "active" || k == "position" || k == "rotation" || k == "scale" ||
            k == "components" || k == "children" || k == "template" || (k == "set" && instance))
            continue;
        FieldScope s(*this, k);
        Error(k == "set" ? "\"set\" is only allowed beside \"template\""
                         : "unknown key (an object has name, active, position, rotation, scale, components, "
                           "children; an instance also template and set)");
    }

    const Object* tmpl = nullptr;
    std::string templateName;
    if (instance) {
        FieldScope s(*this, "template");
        const Json& t = *j.find("template");
        if (!t.is_string()) {
            Error("expected a template name, got " + JsonTypeName(t));
        } else {
            templateName = t.get<std::string>();
            tmpl = FindTemplate(templateName);
        }
        if (tmpl) {
            std::size_t n = 0, c = 0;
            CountTree(*tmpl, n, c);
            // Checked before copying, so an oversized copy is not made at all. With 49990 objects
            // built, a template of 20 would give 50010 and is refused. The counts include the
            // copy's root, which is why only an object without a template is counted separately
            // below.
            if (objects_ + n > ContentLimits::kMaxObjects || components_ + c > ContentLimits::kMaxComponents) {
                Error("copying it would make more than " + std::to_string(ContentLimits::kMaxObjects) +
                      " objects or " + std::to_string(ContentLimits::kMaxComponents) + " components in one file");
                tmpl = nullptr;
            } else {
                objects_ += n;
                components_ += c;
            }
        }
    }
    if (!tmpl) ++objects_;
    // An instance without a usable name of its own takes the template's, and path_ changes with it
    // so that later messages show the real name.
    if (!named && tmpl) {
        name = tmpl->name();
        path_ = pathOf(name);
    }

    // If the template could not be used, a plain object stands in for it, so that the components
    // and children below are still read and their problems listed. The recorded error makes sure
    // it is destroyed at the end.
    Object& object = tmpl ? world_.Instantiate(*tmpl, parent) : world_.CreateObject(named ? name : placeholder, parent);
    if (tmpl) {
        object.SetName(name);
        EditedCopy(object);
    }
    // Comes before "set", so a pose given there for "." replaces the one written beside
    // "template".
    LoadPose(object, j);
    // Overrides first, so that they reach only what the template brought (not the extra
    // components and children below, which are loaded from this file anyway).
    if (tmpl)
        if (auto it = j.find("set"); it != j.end()) ApplySet(object, *it, templateName);
    if (auto it = j.find("components"); it != j.end()) LoadComponents(object, *it);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            FieldScope s(*this, "children");
            Error("expected a list of objects, got " + JsonTypeName(*it));
        } else {
            // The returned pointer can be ignored, as a failed child is already counted in
            // errors_. Each generation takes two JSON levels, an object and its list, so the limit
            // of 128 allows at most 64 generations in one parsed file.
            for (std::size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], &object, "children[" + std::to_string(i) + "]");
        }
    }
    return &object;
}

}  // namespace engine
