#include "engine/serialization/NrbfValue.h"

#include <cstring>

namespace zimbly::nrbf {

namespace {

// std::bit_cast, which the web build's standard library does not have yet.
template <typename To, typename From>
To BitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace

Primitive Primitive::Boolean(bool value) { return FromBits(PrimitiveType::Boolean, value ? 1 : 0); }

Primitive Primitive::Int32(std::int32_t value) {
    return FromBits(PrimitiveType::Int32, static_cast<std::uint32_t>(value));
}

Primitive Primitive::Single(float value) { return FromBits(PrimitiveType::Single, BitCast<std::uint32_t>(value)); }

Primitive Primitive::FromBits(PrimitiveType type, std::uint64_t bits) {
    Primitive p;
    p.type = type;
    p.bits = bits;
    return p;
}

Primitive Primitive::FromText(PrimitiveType type, std::string text) {
    Primitive p;
    p.type = type;
    p.text = std::move(text);
    return p;
}

std::optional<bool> Primitive::AsBoolean() const {
    if (type != PrimitiveType::Boolean) return std::nullopt;
    return bits != 0;
}

std::optional<std::int32_t> Primitive::AsInt32() const {
    if (type != PrimitiveType::Int32) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

std::optional<float> Primitive::AsSingle() const {
    if (type != PrimitiveType::Single) return std::nullopt;
    return BitCast<float>(static_cast<std::uint32_t>(bits));
}

MemberType MemberType::OfPrimitive(PrimitiveType type) {
    MemberType t;
    t.binaryType = BinaryType::Primitive;
    t.primitiveType = type;
    return t;
}

MemberType MemberType::OfString() {
    MemberType t;
    t.binaryType = BinaryType::String;
    return t;
}

MemberType MemberType::OfObject() { return MemberType{}; }

MemberType MemberType::OfSystemClass(std::string name) {
    MemberType t;
    t.binaryType = BinaryType::SystemClass;
    t.className = std::move(name);
    return t;
}

MemberType MemberType::OfClass(std::string name, std::string library) {
    MemberType t;
    t.binaryType = BinaryType::Class;
    t.className = std::move(name);
    t.library = std::move(library);
    return t;
}

int ClassInfo::IndexOf(std::string_view memberName) const {
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == memberName) return static_cast<int>(i);
    }
    return -1;
}

Value::Value(ObjectPtr object) {
    if (object) content = std::move(object);
}

Value Value::String(std::string text) { return Value(MakeString(std::move(text))); }

const Object* Value::AsObject() const {
    const ObjectPtr* object = std::get_if<ObjectPtr>(&content);
    return object ? object->get() : nullptr;
}

const std::string* Value::AsString() const {
    const Object* object = AsObject();
    return object ? std::get_if<std::string>(&object->content) : nullptr;
}

const ClassObject* Value::AsClass() const {
    const Object* object = AsObject();
    return object ? std::get_if<ClassObject>(&object->content) : nullptr;
}

const ArrayObject* Value::AsArray() const {
    const Object* object = AsObject();
    return object ? std::get_if<ArrayObject>(&object->content) : nullptr;
}

const Value* ClassObject::Member(std::string_view memberName) const {
    if (!info) return nullptr;
    int index = info->IndexOf(memberName);
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return nullptr;
    return &values[static_cast<std::size_t>(index)];
}

}  // namespace zimbly::nrbf
