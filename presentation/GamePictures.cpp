#include "presentation/GamePictures.h"

#include "engine/Color.h"
#include "engine/Mathf.h"
#include "engine/Vector3.h"
#include "engine/render/UiPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace zimbly {

namespace {

constexpr int kSize = 128;

// A shape in the picture's unit square (x right, y up) as a signed distance: negative inside.
struct Shape {
    std::function<float(Vector2)> distance;
    Color color;
};

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

class Drawing {
public:
    // `width` is the picture's width in units of its height (1: a square).
    explicit Drawing(bool badge, float width = 1) : badge(badge), width(width) {}

    void Circle(Vector2 c, float r, Color colour) {
        Add([=](Vector2 p) { return Length(p - c) - r; }, colour);
    }
    void Ring(Vector2 c, float r, float width, Color colour) {
        Add([=](Vector2 p) { return std::fabs(Length(p - c) - r) - width / 2; }, colour);
    }
    // A line with round ends.
    void Line(Vector2 a, Vector2 b, float width, Color colour) {
        Add([=](Vector2 p) {
                Vector2 pa = p - a, ba = b - a;
                float h = Mathf::Clamp01(Vector2::Dot(pa, ba) / std::max(Vector2::Dot(ba, ba), 1e-9f));
                return Length(pa - ba * h) - width / 2;
            },
            colour);
    }
    // An arc from angle a0 to a1 (degrees, counter-clockwise from +x), as short round-ended lines.
    void Arc(Vector2 c, float r, float a0, float a1, float width, Color colour) {
        const int steps = std::max(6, static_cast<int>(std::fabs(a1 - a0) / 10));
        for (int i = 0; i < steps; ++i) {
            float t0 = (a0 + (a1 - a0) * i / steps) * Mathf::Deg2Rad, t1 = (a0 + (a1 - a0) * (i + 1) / steps) * Mathf::Deg2Rad;
            Line(c + Vector2(std::cos(t0), std::sin(t0)) * r, c + Vector2(std::cos(t1), std::sin(t1)) * r, width, colour);
        }
    }
    void Box(Vector2 c, Vector2 half, float radius, Color colour) {
        Add([=](Vector2 p) {
                Vector2 q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
                Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
                return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            },
            colour);
    }
    // A convex polygon, corners in either order, its corners rounded by `round` (the polygon
    // grows by as much).
    void Polygon(std::vector<Vector2> corners, Color colour, float round = 0) {
        float area = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Vector2 a = corners[i], b = corners[(i + 1) % corners.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(corners.begin(), corners.end());
        Add([corners, round](Vector2 p) {
                float d = -1e9f;
                for (std::size_t i = 0; i < corners.size(); ++i) {
                    Vector2 a = corners[i], b = corners[(i + 1) % corners.size()];
                    Vector2 edge = (b - a).Normalized();
                    // Distance to the edge's line, positive outside (to the right of a counter-clockwise edge).
                    d = std::max(d, (p.x - a.x) * edge.y - (p.y - a.y) * edge.x);
                }
                return d - round;
            },
            colour);
    }

    UiPicture Render(const std::string& name) const {
        UiPicture picture;
        picture.name = name;
        const int columns = std::max(1, static_cast<int>(std::lround(width * kSize)));
        picture.size = kSize;
        picture.width = columns;
        picture.badge = badge;
        picture.rgba.assign(static_cast<std::size_t>(columns * kSize * 4), 0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < columns; ++x) {
                Vector2 p{(x + 0.5f) / kSize, 1 - (y + 0.5f) / kSize};
                float r = 0, g = 0, b = 0, a = 0;
                // The shadow is the union of the pieces' shadows, laid down once.
                float shadow = 0;
                for (const Shape& piece : shadows) {
                    shadow = std::max(shadow, Mathf::Clamp01(0.5f - piece.distance(p) * kSize) * piece.color.a);
                }
                a = shadow;
                for (const Shape& shape : shapes) {
                    // One pixel of soft edge: the coverage of the pixel by the shape.
                    float coverage = Mathf::Clamp01(0.5f - shape.distance(p) * kSize) * shape.color.a;
                    if (coverage <= 0) continue;
                    r = shape.color.r * coverage + r * (1 - coverage);
                    g = shape.color.g * coverage + g * (1 - coverage);
                    b = shape.color.b * coverage + b * (1 - coverage);
                    a = coverage + a * (1 - coverage);
                }
                std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)) * 4;
                picture.rgba[i] = static_cast<std::uint8_t>(std::lround(r * 255));
                picture.rgba[i + 1] = static_cast<std::uint8_t>(std::lround(g * 255));
                picture.rgba[i + 2] = static_cast<std::uint8_t>(std::lround(b * 255));
                picture.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
            }
        }
        return picture;
    }

private:
    void Add(std::function<float(Vector2)> distance, Color colour) {
        // A badge's white symbols get a soft shadow below them so that they read on every colour.
        // All shadows go under all symbols, so a symbol made of pieces casts one shadow.
        if (badge) {
            shadows.push_back({[distance](Vector2 p) { return distance(p + Vector2(0.0f, 0.025f)) - 0.01f; },
                               {0, 0, 0, 0.22f * colour.a}});
        }
        shapes.push_back({std::move(distance), colour});
    }

    bool badge;
    float width;
    std::vector<Shape> shadows;
    std::vector<Shape> shapes;
};

const Color kWhite = Color::White();
const Color kInk = Color::FromBytes(50, 45, 60);
const Color kGold = Color::FromBytes(255, 200, 40);
const Color kGoldDark = Color::FromBytes(205, 140, 20);
const Color kGem = Color::FromBytes(90, 210, 250);
const Color kGemLight = Color::FromBytes(190, 242, 255);
const Color kGemDark = Color::FromBytes(30, 140, 220);
constexpr float kStroke = 0.1f;

void Arrowhead(Drawing& d, Vector2 tip, Vector2 direction, float size, Color colour) {
    Vector2 dir = direction.Normalized();
    Vector2 side{-dir.y, dir.x};
    Vector2 base = tip - dir * size;
    d.Polygon({tip, base + side * (size * 0.75f), base - side * (size * 0.75f)}, colour);
}

void Coin(Drawing& d, Vector2 c, float r, Color face = kGold) {
    d.Circle(c, r, kGoldDark);
    d.Circle(c, r * 0.82f, face);
    d.Ring(c, r * 0.55f, r * 0.12f, kGoldDark);
}

void Gem(Drawing& d, Vector2 c, float s) {
    Vector2 l = c + Vector2(-0.5f, 0.1f) * s, r = c + Vector2(0.5f, 0.1f) * s;
    d.Polygon({l, r, c + Vector2(0, -0.6f) * s}, kGemDark);
    d.Polygon({l, r, c + Vector2(0.3f, 0.38f) * s, c + Vector2(-0.3f, 0.38f) * s}, kGem);
    d.Polygon({c + Vector2(-0.15f, 0.1f) * s, c + Vector2(0.15f, 0.1f) * s, c + Vector2(0, 0.38f) * s}, kGemLight);
    d.Polygon({c + Vector2(-0.25f, 0.1f) * s, c + Vector2(0.25f, 0.1f) * s, c + Vector2(0, -0.45f) * s}, kGem);
}

// The counters' names as shapes: a child matches them with the c and d on the counter signs.
void LetterC(Drawing& d, Vector2 c, float s, Color colour) { d.Arc(c, 0.5f * s, 45, 315, 0.28f * s, colour); }
void LetterD(Drawing& d, Vector2 c, float s, Color colour) {
    d.Ring(c, 0.5f * s, 0.28f * s, colour);
    d.Line(c + Vector2(0.5f * s, -0.5f * s), c + Vector2(0.5f * s, 1.15f * s), 0.28f * s, colour);
}

void QuestionMark(Drawing& d, Vector2 c, float s, Color colour) {
    d.Arc(c + Vector2(0, 0.16f) * s, 0.17f * s, -90, 180, kStroke * s * 1.1f, colour);
    d.Line(c + Vector2(0, -0.01f) * s, c + Vector2(0, -0.1f) * s, kStroke * s * 1.1f, colour);
    d.Circle(c + Vector2(0, -0.27f) * s, 0.065f * s, colour);
}

void LoopArrow(Drawing& d, Vector2 c, float r) {
    // Round and round, counter-clockwise, with a gap at the top for the arrow's head.
    const float end = 430 * Mathf::Deg2Rad;
    d.Arc(c, r, 135, 430, kStroke, kWhite);
    Vector2 at = c + Vector2(std::cos(end), std::sin(end)) * r;
    Vector2 along{-std::sin(end), std::cos(end)};
    Arrowhead(d, at + along * 0.16f, along, 0.2f, kWhite);
}

void Hand(Drawing& d, Vector2 c, Color colour) {
    // An open palm held out flat, fingers to the right, thumb up.
    d.Box(c, {0.24f, 0.07f}, 0.07f, colour);
    d.Line(c + Vector2(-0.12f, 0.05f), c + Vector2(-0.02f, 0.16f), 0.08f, colour);
    d.Box(c + Vector2(-0.3f, -0.04f), {0.08f, 0.1f}, 0.03f, colour);
}

void Flag(Drawing& d, Vector2 base, float s) {
    d.Line(base, base + Vector2(0, 0.62f) * s, 0.06f * s, kInk);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            Vector2 at = base + Vector2(0.05f + column * 0.1f, 0.3f + row * 0.1f) * s;
            d.Box(at + Vector2(0.05f, 0.05f) * s, Vector2(0.05f, 0.05f) * s, 0, (row + column) % 2 ? kInk : kWhite);
        }
    }
}

void Tile(Drawing& d, Color top, Color side) {
    d.Box({0.5f, 0.45f}, {0.36f, 0.3f}, 0.08f, side);
    d.Box({0.5f, 0.52f}, {0.36f, 0.26f}, 0.08f, top);
}

// A five-pointed star of rounded points: a pentagon with a triangle on each side.
void Star(Drawing& d, Vector2 c, float r, Color colour) {
    const float inner = r * 0.45f;
    auto at = [&](float radius, int k) {
        float a = (90 + 36 * k) * Mathf::Deg2Rad;
        return c + Vector2(std::cos(a), std::sin(a)) * radius;
    };
    std::vector<Vector2> pentagon;
    for (int k = 1; k < 10; k += 2) pentagon.push_back(at(inner, k));
    d.Polygon(pentagon, colour, 0.02f);
    for (int k = 0; k < 10; k += 2) d.Polygon({at(r, k), at(inner, k + 1), at(inner, k + 9)}, colour, 0.02f);
}

// The star not won: the same star as an outline, so that it differs from a won star in shape as
// well as in colour.
void StarOutline(Drawing& d, Vector2 c, float r, float width, Color colour) {
    const float inner = r * 0.45f;
    auto at = [&](int k) {
        float a = (90 + 36 * k) * Mathf::Deg2Rad;
        return c + Vector2(std::cos(a), std::sin(a)) * (k % 2 == 0 ? r : inner);
    };
    for (int k = 0; k < 10; ++k) d.Line(at(k), at(k + 1), width, colour);
}

// A loudspeaker with two waves: "listen".
void Speaker(Drawing& d, Color colour) {
    d.Box({0.27f, 0.5f}, {0.08f, 0.11f}, 0.02f, colour);
    d.Polygon({{0.3f, 0.39f}, {0.3f, 0.61f}, {0.52f, 0.78f}, {0.52f, 0.22f}}, colour, 0.02f);
    d.Arc({0.52f, 0.5f}, 0.14f, -45, 45, 0.07f, colour);
    d.Arc({0.52f, 0.5f}, 0.26f, -50, 50, 0.07f, colour);
}

// A cog wheel: the settings.
void Gear(Drawing& d, Color colour) {
    const Vector2 c{0.5f, 0.5f};
    d.Ring(c, 0.2f, 0.14f, colour);
    for (int k = 0; k < 8; ++k) {
        float a = k * 45 * Mathf::Deg2Rad;
        Vector2 dir{std::cos(a), std::sin(a)};
        d.Line(c + dir * 0.24f, c + dir * 0.33f, 0.12f, colour);
    }
}

// A tick box, ticked or empty: on and off differ in shape, not only in colour.
void TickBox(Drawing& d, bool ticked) {
    d.Box({0.5f, 0.5f}, {0.4f, 0.4f}, 0.1f, kInk);
    d.Box({0.5f, 0.5f}, {0.32f, 0.32f}, 0.06f, kWhite);
    if (!ticked) return;
    const Color green = Color::FromBytes(40, 150, 70);
    d.Line({0.3f, 0.52f}, {0.45f, 0.34f}, 0.12f, green);
    d.Line({0.45f, 0.34f}, {0.74f, 0.72f}, 0.12f, green);
}

// The controls around the editor and on the menus: each a rounded button of its own colour with
// a darker foot, so it looks pressable, and a white symbol that needs no reading.
Color Shade(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

void ControlButton(Drawing& d, Color colour, float width = 1) {
    const float half = width / 2 - 0.05f, radius = 0.18f;
    d.Box({width / 2, 0.46f}, {half, 0.41f}, radius, Shade(colour, 0.72f));
    d.Box({width / 2, 0.52f}, {half, 0.41f}, radius, colour);
    d.Box({width / 2, 0.72f}, {half - 0.08f, 0.1f}, 0.1f, {1, 1, 1, 0.16f});
}

void PlayTriangle(Drawing& d, Vector2 c, float s, Color colour) {
    d.Polygon({c + Vector2(-0.17f, -0.23f) * s, c + Vector2(-0.17f, 0.23f) * s, c + Vector2(0.23f, 0) * s}, colour, 0.025f * s);
}

void PauseBars(Drawing& d, Vector2 c, float s, Color colour) {
    d.Box(c + Vector2(-0.12f, 0) * s, Vector2(0.065f, 0.21f) * s, 0.035f * s, colour);
    d.Box(c + Vector2(0.12f, 0) * s, Vector2(0.065f, 0.21f) * s, 0.035f * s, colour);
}

const Color kUndoPink = Color::FromBytes(236, 64, 122);

// The arrow of undo (pointing left, its tail round to the right) or, mirrored, of redo.
void UndoArrow(Drawing& d, bool mirrored) {
    auto at = [mirrored](float x, float y) { return Vector2{mirrored ? 1 - x : x, y}; };
    const float width = 0.11f;
    d.Line(at(0.36f, 0.64f), at(0.56f, 0.64f), width, kWhite);
    d.Arc(at(0.56f, 0.48f), 0.16f, mirrored ? 270 : -90, 90, width, kWhite);
    d.Line(at(0.56f, 0.32f), at(0.4f, 0.32f), width, kWhite);
    Arrowhead(d, at(0.18f, 0.64f), {mirrored ? 1.0f : -1.0f, 0}, 0.22f, kWhite);
}

// A tile of the ground seen from a little above: its top in the ground's colour over its side.
void GroundTile(Drawing& d, Color top, Color side) {
    d.Box({0.5f, 0.46f}, {0.46f, 0.42f}, 0.1f, side);
    d.Box({0.5f, 0.53f}, {0.46f, 0.39f}, 0.1f, top);
}

void GrassTuft(Drawing& d, Vector2 at, Color colour) {
    d.Line(at, at + Vector2(-0.05f, 0.1f), 0.035f, colour);
    d.Line(at, at + Vector2(0, 0.12f), 0.035f, colour);
    d.Line(at, at + Vector2(0.05f, 0.1f), 0.035f, colour);
}

void Leaf(Drawing& d, Vector2 c, float s, Color colour) {
    d.Polygon({c + Vector2(0, 0.14f) * s, c + Vector2(0.1f, 0) * s, c + Vector2(0, -0.14f) * s, c + Vector2(-0.1f, 0) * s},
              colour, 0.02f * s);
    d.Line(c + Vector2(0, -0.14f) * s, c + Vector2(0.03f, -0.22f) * s, 0.025f * s, Shade(colour, 0.7f));
}

using Painter = void (*)(Drawing&);

struct Entry {
    bool badge;
    Painter paint;
    // Wider than high for a control that is (the speed button, the counter display).
    float width = 1;
};

const std::map<std::string, Entry, std::less<>>& Table() {
    static const std::map<std::string, Entry, std::less<>> table = {
        {"command-forward", {true, [](Drawing& d) {
             d.Line({0.5f, 0.2f}, {0.5f, 0.6f}, 0.14f, kWhite);
             Arrowhead(d, {0.5f, 0.84f}, {0, 1}, 0.3f, kWhite);
         }}},
        {"command-turn-left", {true, [](Drawing& d) {
             d.Line({0.62f, 0.18f}, {0.62f, 0.42f}, 0.13f, kWhite);
             d.Arc({0.4f, 0.42f}, 0.22f, 0, 90, 0.13f, kWhite);
             Arrowhead(d, {0.16f, 0.64f}, {-1, 0}, 0.26f, kWhite);
         }}},
        {"command-turn-right", {true, [](Drawing& d) {
             d.Line({0.38f, 0.18f}, {0.38f, 0.42f}, 0.13f, kWhite);
             d.Arc({0.6f, 0.42f}, 0.22f, 180, 90, 0.13f, kWhite);
             Arrowhead(d, {0.84f, 0.64f}, {1, 0}, 0.26f, kWhite);
         }}},
        {"command-turn-around", {true, [](Drawing& d) {
             d.Line({0.32f, 0.18f}, {0.32f, 0.56f}, 0.12f, kWhite);
             d.Arc({0.5f, 0.56f}, 0.18f, 180, 0, 0.12f, kWhite);
             d.Line({0.68f, 0.56f}, {0.68f, 0.44f}, 0.12f, kWhite);
             Arrowhead(d, {0.68f, 0.18f}, {0, -1}, 0.26f, kWhite);
         }}},
        {"command-collect-coin", {true, [](Drawing& d) {
             // A white face: a gold coin would vanish into the pickups' amber.
             Coin(d, {0.55f, 0.6f}, 0.2f, kWhite);
             Hand(d, {0.52f, 0.28f}, kWhite);
         }}},
        {"command-collect-diamond", {true, [](Drawing& d) {
             Gem(d, {0.55f, 0.6f}, 0.42f);
             Hand(d, {0.52f, 0.24f}, kWhite);
         }}},
        {"command-collect-choice", {true, [](Drawing& d) {
             Coin(d, {0.38f, 0.62f}, 0.15f, kWhite);
             Gem(d, {0.68f, 0.62f}, 0.32f);
             Hand(d, {0.52f, 0.26f}, kWhite);
         }}},
        {"command-function", {true, [](Drawing& d) {
             // A bundle of commands: three blocks held together by a bracket.
             for (int i = 0; i < 3; ++i) d.Box({0.56f, 0.28f + 0.22f * i}, {0.2f, 0.08f}, 0.04f, kWhite);
             d.Line({0.24f, 0.2f}, {0.24f, 0.8f}, 0.08f, kWhite);
             d.Line({0.24f, 0.2f}, {0.32f, 0.2f}, 0.08f, kWhite);
             d.Line({0.24f, 0.8f}, {0.32f, 0.8f}, 0.08f, kWhite);
         }}},
        {"command-for-loop", {true, [](Drawing& d) { LoopArrow(d, {0.5f, 0.52f}, 0.28f); }}},
        {"command-for-loop-var", {true, [](Drawing& d) {
             LoopArrow(d, {0.5f, 0.52f}, 0.28f);
             LetterC(d, {0.5f, 0.52f}, 0.22f, kWhite);
         }}},
        {"command-repeat-until", {true, [](Drawing& d) {
             LoopArrow(d, {0.5f, 0.52f}, 0.3f);
             Flag(d, {0.42f, 0.34f}, 0.5f);
         }}},
        {"command-while-loop", {true, [](Drawing& d) {
             LoopArrow(d, {0.5f, 0.52f}, 0.3f);
             QuestionMark(d, {0.5f, 0.5f}, 0.55f, kWhite);
         }}},
        {"command-if", {true, [](Drawing& d) { QuestionMark(d, {0.5f, 0.5f}, 1.25f, kWhite); }}},
        {"command-else", {true, [](Drawing& d) {
             // The other way: a path that forks, one branch crossed out.
             d.Line({0.5f, 0.18f}, {0.5f, 0.45f}, 0.11f, kWhite);
             d.Line({0.5f, 0.45f}, {0.3f, 0.66f}, 0.11f, kWhite);
             d.Line({0.5f, 0.45f}, {0.7f, 0.66f}, 0.11f, kWhite);
             Arrowhead(d, {0.8f, 0.78f}, {1, 1.1f}, 0.22f, kWhite);
             d.Line({0.16f, 0.62f}, {0.36f, 0.82f}, 0.07f, kWhite);
             d.Line({0.16f, 0.82f}, {0.36f, 0.62f}, 0.07f, kWhite);
         }}},
        {"command-if-less-than-c", {true, [](Drawing& d) {
             QuestionMark(d, {0.32f, 0.52f}, 0.9f, kWhite);
             LetterC(d, {0.7f, 0.44f}, 0.3f, kWhite);
         }}},
        {"command-if-less-than-d", {true, [](Drawing& d) {
             QuestionMark(d, {0.32f, 0.52f}, 0.9f, kWhite);
             LetterD(d, {0.68f, 0.4f}, 0.28f, kWhite);
         }}},
        {"command-initialise-c", {true, [](Drawing& d) {
             LetterC(d, {0.34f, 0.5f}, 0.34f, kWhite);
             d.Line({0.6f, 0.58f}, {0.82f, 0.58f}, 0.08f, kWhite);
             d.Line({0.6f, 0.42f}, {0.82f, 0.42f}, 0.08f, kWhite);
         }}},
        {"command-increment-c", {true, [](Drawing& d) {
             LetterC(d, {0.34f, 0.5f}, 0.34f, kWhite);
             d.Line({0.6f, 0.5f}, {0.84f, 0.5f}, 0.09f, kWhite);
             d.Line({0.72f, 0.38f}, {0.72f, 0.62f}, 0.09f, kWhite);
         }}},
        {"command-initialise-d", {true, [](Drawing& d) {
             LetterD(d, {0.32f, 0.42f}, 0.3f, kWhite);
             d.Line({0.62f, 0.58f}, {0.84f, 0.58f}, 0.08f, kWhite);
             d.Line({0.62f, 0.42f}, {0.84f, 0.42f}, 0.08f, kWhite);
         }}},
        {"command-increment-d", {true, [](Drawing& d) {
             LetterD(d, {0.32f, 0.42f}, 0.3f, kWhite);
             d.Line({0.62f, 0.5f}, {0.86f, 0.5f}, 0.09f, kWhite);
             d.Line({0.74f, 0.38f}, {0.74f, 0.62f}, 0.09f, kWhite);
         }}},
        {"condition-finish", {false, [](Drawing& d) { Flag(d, {0.3f, 0.14f}, 1.2f); }}},
        {"condition-coin", {false, [](Drawing& d) { Coin(d, {0.5f, 0.5f}, 0.36f); }}},
        {"condition-diamond", {false, [](Drawing& d) { Gem(d, {0.5f, 0.52f}, 0.8f); }}},
        {"condition-white-tile", {false, [](Drawing& d) {
             Tile(d, Color::FromBytes(250, 250, 245), Color::FromBytes(180, 180, 175));
         }}},
        {"condition-blue-tile", {false, [](Drawing& d) {
             Tile(d, Color::FromBytes(90, 150, 250), Color::FromBytes(50, 100, 200));
         }}},
        {"star", {false, [](Drawing& d) {
             // White, so that the image's colour paints it: gold when won, a shadow when not.
             Star(d, {0.5f, 0.48f}, 0.46f, Color::FromBytes(225, 225, 225));
             Star(d, {0.5f, 0.5f}, 0.4f, kWhite);
         }}},
        {"star-empty", {false, [](Drawing& d) {
             // White, so that the image's colour paints it, as "star"'s.
             StarOutline(d, {0.5f, 0.5f}, 0.4f, 0.09f, kWhite);
         }}},
        {"speaker", {true, [](Drawing& d) { Speaker(d, kWhite); }}},
        {"gear", {true, [](Drawing& d) { Gear(d, kWhite); }}},
        {"tick-box-on", {false, [](Drawing& d) { TickBox(d, true); }}},
        {"tick-box-off", {false, [](Drawing& d) { TickBox(d, false); }}},
        {"value-badge", {false, [](Drawing& d) {
             // The disc a command's value sits on: white in a soft dark ring.
             d.Circle({0.5f, 0.5f}, 0.48f, {kInk.r, kInk.g, kInk.b, 0.45f});
             d.Circle({0.5f, 0.5f}, 0.42f, kWhite);
         }}},
        {"goal-blocks", {false, [](Drawing& d) {
             // Blocks of a program side by side, as they stand in the box.
             const Color colours[] = {Color::FromBytes(76, 175, 80), Color::FromBytes(33, 150, 243),
                                      Color::FromBytes(255, 152, 0)};
             for (int i = 0; i < 3; ++i) {
                 const Vector2 c{0.2f + 0.3f * static_cast<float>(i), 0.5f};
                 d.Box(c, {0.14f, 0.3f}, 0.06f, colours[i]);
                 d.Line(c + Vector2(0, -0.17f), c + Vector2(0, 0.06f), 0.07f, kWhite);
                 Arrowhead(d, c + Vector2(0, 0.2f), {0, 1}, 0.14f, kWhite);
             }
         }}},
        {"collect-coin", {false, [](Drawing& d) { Coin(d, {0.5f, 0.5f}, 0.36f); }}},
        {"collect-diamond", {false, [](Drawing& d) { Gem(d, {0.5f, 0.52f}, 0.8f); }}},
        {"button-run", {false, [](Drawing& d) {
             ControlButton(d, Color::FromBytes(76, 175, 80));
             PlayTriangle(d, {0.52f, 0.52f}, 1.15f, kWhite);
         }}},
        {"button-pause", {false, [](Drawing& d) {
             ControlButton(d, Color::FromBytes(255, 167, 38));
             PauseBars(d, {0.5f, 0.52f}, 1.1f, kWhite);
         }}},
        {"button-reset", {false, [](Drawing& d) {
             // Back to the start: a bar and a triangle pointing at it.
             ControlButton(d, Color::FromBytes(33, 150, 243));
             d.Box({0.32f, 0.52f}, {0.055f, 0.22f}, 0.03f, kWhite);
             d.Polygon({{0.7f, 0.28f}, {0.7f, 0.76f}, {0.38f, 0.52f}}, kWhite, 0.025f);
         }}},
        {"button-step", {false, [](Drawing& d) {
             // One step and stop: a triangle up against a bar.
             ControlButton(d, Color::FromBytes(126, 87, 194));
             d.Polygon({{0.3f, 0.28f}, {0.3f, 0.76f}, {0.62f, 0.52f}}, kWhite, 0.025f);
             d.Box({0.69f, 0.52f}, {0.055f, 0.22f}, 0.03f, kWhite);
         }}},
        {"button-reload", {false, [](Drawing& d) {
             // Start the level again: an arrow that goes round.
             ControlButton(d, Color::FromBytes(0, 150, 136));
             LoopArrow(d, {0.5f, 0.52f}, 0.21f);
         }}},
        {"button-speed", {false, [](Drawing& d) {
             // Faster: two triangles one after the other, on the left; the button's text sits on
             // the right.
             ControlButton(d, Color::FromBytes(255, 112, 67), 2);
             d.Polygon({{0.3f, 0.3f}, {0.3f, 0.74f}, {0.6f, 0.52f}}, kWhite, 0.02f);
             d.Polygon({{0.58f, 0.3f}, {0.58f, 0.74f}, {0.88f, 0.52f}}, kWhite, 0.02f);
         }, 2}},
        {"button-undo", {false, [](Drawing& d) {
             // Back one change: an arrow that turns round and points back to the left.
             ControlButton(d, kUndoPink);
             UndoArrow(d, false);
         }}},
        {"button-redo", {false, [](Drawing& d) {
             ControlButton(d, kUndoPink);
             UndoArrow(d, true);
         }}},
        {"button-hint", {false, [](Drawing& d) {
             // A good idea: a lit bulb with its screw base and three short rays.
             ControlButton(d, Color::FromBytes(255, 171, 0));
             d.Circle({0.5f, 0.6f}, 0.17f, kWhite);
             d.Box({0.5f, 0.38f}, {0.085f, 0.07f}, 0.03f, kWhite);
             d.Box({0.5f, 0.28f}, {0.06f, 0.03f}, 0.03f, kWhite);
             d.Line({0.5f, 0.84f}, {0.5f, 0.9f}, 0.045f, kWhite);
             d.Line({0.27f, 0.76f}, {0.23f, 0.8f}, 0.045f, kWhite);
             d.Line({0.73f, 0.76f}, {0.77f, 0.8f}, 0.045f, kWhite);
         }}},
        {"button-zoom-in", {false, [](Drawing& d) {
             // Closer: a magnifying glass with a plus in it.
             ControlButton(d, Color::FromBytes(84, 110, 122));
             d.Line({0.6f, 0.42f}, {0.78f, 0.24f}, 0.1f, kWhite);
             d.Ring({0.44f, 0.58f}, 0.2f, 0.07f, kWhite);
             d.Line({0.34f, 0.58f}, {0.54f, 0.58f}, 0.065f, kWhite);
             d.Line({0.44f, 0.48f}, {0.44f, 0.68f}, 0.065f, kWhite);
         }}},
        {"button-zoom-out", {false, [](Drawing& d) {
             // Further: the glass with a minus.
             ControlButton(d, Color::FromBytes(84, 110, 122));
             d.Line({0.6f, 0.42f}, {0.78f, 0.24f}, 0.1f, kWhite);
             d.Ring({0.44f, 0.58f}, 0.2f, 0.07f, kWhite);
             d.Line({0.34f, 0.58f}, {0.54f, 0.58f}, 0.065f, kWhite);
         }}},
        {"bubble-tail", {false, [](Drawing& d) {
             // The point of the cat's speech bubble, white like the bubble, pointing down at it.
             d.Polygon({{0.05f, 1.0f}, {0.95f, 1.0f}, {0.3f, 0.02f}}, kWhite, 0.02f);
         }}},
        {"indicator-arrow", {false, [](Drawing& d) {
             // Yellow with a dark edge so it shows over any board; a red tint (a failed pickup)
             // turns it red and keeps the edge.
             const Color yellow = Color::FromBytes(255, 214, 0);
             d.Box({0.5f, 0.72f}, {0.19f, 0.22f}, 0.08f, kInk);
             d.Polygon({{0.08f, 0.52f}, {0.92f, 0.52f}, {0.5f, 0.06f}}, kInk, 0.04f);
             d.Box({0.5f, 0.72f}, {0.13f, 0.17f}, 0.04f, yellow);
             d.Polygon({{0.14f, 0.54f}, {0.86f, 0.54f}, {0.5f, 0.14f}}, yellow, 0.02f);
         }}},
        {"variable-c", {false, [](Drawing& d) {
             // The counter c in the colour of its commands, with a white edge like a badge; the
             // display's text "c = ..." goes on it.
             const Color slate = Color::FromBytes(96, 125, 139);
             d.Box({1.5f, 0.5f}, {1.45f, 0.45f}, 0.3f, kWhite);
             d.Box({1.5f, 0.5f}, {1.39f, 0.39f}, 0.25f, slate);
             d.Box({1.5f, 0.7f}, {1.2f, 0.1f}, 0.1f, {1, 1, 1, 0.14f});
         }, 3}},
        {"padlock", {false, [](Drawing& d) {
             // Light with a dark edge, so that the image's colour paints it and it shows on light
             // and dark ground alike.
             const Color shackle = Color::FromBytes(205, 205, 212);
             d.Arc({0.5f, 0.56f}, 0.17f, 0, 180, 0.16f, kInk);
             d.Line({0.33f, 0.56f}, {0.33f, 0.46f}, 0.16f, kInk);
             d.Line({0.67f, 0.56f}, {0.67f, 0.46f}, 0.16f, kInk);
             d.Box({0.5f, 0.33f}, {0.31f, 0.25f}, 0.09f, kInk);
             d.Arc({0.5f, 0.56f}, 0.17f, 0, 180, 0.08f, shackle);
             d.Line({0.33f, 0.56f}, {0.33f, 0.46f}, 0.08f, shackle);
             d.Line({0.67f, 0.56f}, {0.67f, 0.46f}, 0.08f, shackle);
             d.Box({0.5f, 0.33f}, {0.26f, 0.2f}, 0.06f, kWhite);
             d.Circle({0.5f, 0.37f}, 0.055f, kInk);
             d.Line({0.5f, 0.35f}, {0.5f, 0.24f}, 0.05f, kInk);
         }}},
        {"play", {true, [](Drawing& d) { PlayTriangle(d, {0.53f, 0.5f}, 1.3f, kWhite); }}},
        {"pause", {true, [](Drawing& d) { PauseBars(d, {0.5f, 0.5f}, 1.25f, kWhite); }}},
        {"bin", {true, [](Drawing& d) {
             // A waste bin: lid, handle and a body with grooves.
             d.Line({0.26f, 0.7f}, {0.74f, 0.7f}, 0.08f, kWhite);
             d.Box({0.5f, 0.76f}, {0.09f, 0.05f}, 0.03f, kWhite);
             d.Polygon({{0.31f, 0.62f}, {0.69f, 0.62f}, {0.64f, 0.2f}, {0.36f, 0.2f}}, kWhite, 0.02f);
         }}},
        {"ground-meadow", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(124, 192, 92), Color::FromBytes(84, 140, 62));
             const Color blade = Color::FromBytes(70, 150, 60);
             for (Vector2 at : {Vector2{0.27f, 0.55f}, Vector2{0.62f, 0.68f}, Vector2{0.7f, 0.36f}}) GrassTuft(d, at, blade);
         }}},
        {"ground-sand", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(243, 218, 152), Color::FromBytes(204, 170, 104));
             const Color grain = Color::FromBytes(214, 182, 116);
             for (Vector2 at : {Vector2{0.25f, 0.7f}, Vector2{0.45f, 0.45f}, Vector2{0.72f, 0.66f}, Vector2{0.66f, 0.32f},
                                Vector2{0.3f, 0.3f}}) {
                 d.Circle(at, 0.035f, grain);
             }
         }}},
        {"ground-autumn", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(214, 150, 72), Color::FromBytes(160, 100, 44));
             Leaf(d, {0.34f, 0.6f}, 1.2f, Color::FromBytes(200, 64, 36));
             Leaf(d, {0.68f, 0.4f}, 1.0f, Color::FromBytes(250, 196, 60));
         }}},
        {"ground-lake", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(92, 172, 232), Color::FromBytes(50, 118, 190));
             const Color wave = Color::FromBytes(214, 240, 255);
             d.Arc({0.32f, 0.56f}, 0.1f, 20, 160, 0.045f, wave);
             d.Arc({0.52f, 0.56f}, 0.1f, 20, 160, 0.045f, wave);
             d.Arc({0.52f, 0.34f}, 0.1f, 20, 160, 0.045f, wave);
             d.Arc({0.72f, 0.34f}, 0.1f, 20, 160, 0.045f, wave);
         }}},
        {"ground-night", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(62, 72, 134), Color::FromBytes(36, 42, 92));
             Star(d, {0.32f, 0.62f}, 0.11f, Color::FromBytes(255, 232, 120));
             d.Circle({0.66f, 0.42f}, 0.12f, Color::FromBytes(250, 244, 210));
             d.Circle({0.71f, 0.46f}, 0.1f, Color::FromBytes(62, 72, 134));
         }}},
        {"ground-party", {false, [](Drawing& d) {
             GroundTile(d, Color::FromBytes(240, 122, 182), Color::FromBytes(186, 80, 140));
             const Color confetti[] = {Color::FromBytes(255, 232, 90), Color::FromBytes(110, 220, 250), kWhite,
                                       Color::FromBytes(150, 240, 140)};
             const Vector2 places[] = {{0.24f, 0.68f}, {0.46f, 0.52f}, {0.7f, 0.7f}, {0.62f, 0.32f}, {0.3f, 0.34f}, {0.8f, 0.5f}};
             for (std::size_t i = 0; i < std::size(places); ++i) d.Circle(places[i], 0.045f, confetti[i % std::size(confetti)]);
         }}},
        {"tutorial-pointer", {false, [](Drawing& d) {
             // The arrow of a mouse pointer, its tip at the top left: a white head and stem in a
             // dark outline (each piece drawn first grown in ink), readable on every background.
             const std::vector<Vector2> head = {{0.2f, 0.86f}, {0.2f, 0.3f}, {0.62f, 0.44f}};
             const Vector2 stemFrom{0.33f, 0.5f}, stemTo{0.5f, 0.16f};
             d.Polygon(head, kInk, 0.05f);
             d.Line(stemFrom, stemTo, 0.22f, kInk);
             d.Polygon(head, kWhite, 0.01f);
             d.Line(stemFrom, stemTo, 0.12f, kWhite);
         }}},
        {"cat-face", {false, [](Drawing& d) {
             // The game's cat looking out, for the screens a child who cannot read yet chooses on.
             const Color fur = Color::FromBytes(255, 170, 70), dark = Color::FromBytes(200, 110, 40);
             const Color pink = Color::FromBytes(255, 160, 170);
             d.Polygon({{0.14f, 0.56f}, {0.2f, 0.95f}, {0.46f, 0.74f}}, dark, 0.03f);
             d.Polygon({{0.86f, 0.56f}, {0.8f, 0.95f}, {0.54f, 0.74f}}, dark, 0.03f);
             d.Polygon({{0.2f, 0.62f}, {0.23f, 0.86f}, {0.4f, 0.72f}}, pink);
             d.Polygon({{0.8f, 0.62f}, {0.77f, 0.86f}, {0.6f, 0.72f}}, pink);
             d.Circle({0.5f, 0.46f}, 0.4f, dark);
             d.Circle({0.5f, 0.47f}, 0.37f, fur);
             d.Circle({0.5f, 0.33f}, 0.15f, Color::FromBytes(255, 236, 210));
             d.Circle({0.36f, 0.53f}, 0.075f, kWhite);
             d.Circle({0.64f, 0.53f}, 0.075f, kWhite);
             d.Circle({0.37f, 0.52f}, 0.045f, kInk);
             d.Circle({0.65f, 0.52f}, 0.045f, kInk);
             d.Polygon({{0.45f, 0.41f}, {0.55f, 0.41f}, {0.5f, 0.36f}}, pink, 0.01f);
             d.Arc({0.46f, 0.33f}, 0.04f, 200, 340, 0.02f, kInk);
             d.Arc({0.54f, 0.33f}, 0.04f, 200, 340, 0.02f, kInk);
             for (float side : {-1.0f, 1.0f}) {
                 d.Line({0.5f + side * 0.16f, 0.38f}, {0.5f + side * 0.42f, 0.42f}, 0.016f, kInk);
                 d.Line({0.5f + side * 0.16f, 0.34f}, {0.5f + side * 0.42f, 0.31f}, 0.016f, kInk);
             }
         }}},
    };
    return table;
}

}  // namespace

void RegisterGamePictures() {
    for (const auto& item : Table()) {
        RegisterUiPicture(item.first, [name = item.first, entry = item.second] {
            Drawing drawing(entry.badge, entry.width);
            entry.paint(drawing);
            return drawing.Render(name);
        });
    }
}

}  // namespace zimbly
