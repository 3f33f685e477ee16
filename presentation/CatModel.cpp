#include "presentation/CatModel.h"

#include "engine/Mathf.h"
#include "engine/Preferences.h"
#include "engine/render/MeshBuilder.h"

#include <cmath>

namespace zimbly {

namespace {

Color Rgb(int r, int g, int b) { return Color::FromBytes(r, g, b); }

const Color kFur = Rgb(255, 172, 72);
const Color kStripe = Rgb(240, 138, 50);
const Color kCream = Rgb(255, 236, 210);
const Color kPink = Rgb(250, 150, 170);
const Color kDark = Rgb(40, 36, 48);

struct Meshes {
    Mesh body, head, leg, tailSegment, face;
};

// Each movable piece is its own mesh, built around its pivot, so a pose is only a few matrices.
const Meshes& Parts() {
    static const Meshes meshes = [] {
        Meshes m;
        MeshBuilder body(m.body);
        body.Sphere({0, 0, 0}, {0.16f, 0.14f, 0.24f}, 8, 12, kFur);
        body.Sphere({0, -0.015f, 0.15f}, {0.11f, 0.11f, 0.09f}, 6, 10, kCream);
        for (float z : {-0.12f, -0.03f}) body.Sphere({0, 0.105f, z}, {0.085f, 0.045f, 0.03f}, 4, 8, kStripe);

        MeshBuilder head(m.head);
        head.Sphere({0, 0, 0}, {0.165f, 0.145f, 0.145f}, 8, 12, kFur);
        head.Sphere({0, -0.045f, 0.11f}, {0.08f, 0.055f, 0.05f}, 6, 10, kCream);
        for (float s : {-1.0f, 1.0f}) {
            head.Place({s * 0.085f, 0.09f, 0.0f}, Quaternion::Euler(0, 0, -s * 18));
            head.Cone({0, 0, 0}, 0.06f, 0.12f, 6, kFur);
            head.Place({s * 0.085f, 0.095f, 0.018f}, Quaternion::Euler(-8, 0, -s * 18));
            head.Cone({0, 0, 0}, 0.035f, 0.085f, 6, kPink);
            head.Place({}, {});
        }
        head.Sphere({0, 0.1f, -0.01f}, {0.05f, 0.03f, 0.04f}, 4, 8, kStripe);

        // The face is not tinted, so the eyes stay dark when the robot is highlighted.
        MeshBuilder face(m.face);
        for (float s : {-1.0f, 1.0f}) {
            face.Sphere({s * 0.06f, 0.02f, 0.125f}, {0.03f, 0.042f, 0.022f}, 6, 8, kDark);
            face.Sphere({s * 0.05f, 0.038f, 0.143f}, {0.011f, 0.011f, 0.008f}, 3, 6, Color::White());
        }
        face.Sphere({0, -0.022f, 0.156f}, {0.022f, 0.016f, 0.014f}, 4, 8, kPink);

        // A leg hangs from its hip at the origin down to the paw at y = -0.2.
        MeshBuilder leg(m.leg);
        leg.Cylinder({0, -0.19f, 0}, 0.042f, 0.19f, 8, kFur);
        leg.Sphere({0, -0.19f, 0.01f}, {0.05f, 0.03f, 0.06f}, 4, 8, kCream);

        // A tail segment grows from its root at the origin along +y.
        MeshBuilder tail(m.tailSegment);
        tail.Cylinder({0, 0, 0}, 0.03f, 0.13f, 7, kFur);
        tail.Sphere({0, 0.13f, 0}, {0.03f, 0.03f, 0.03f}, 4, 7, kFur);
        return m;
    }();
    return meshes;
}

constexpr float kScale = 1.3f;

Matrix4 At(Vector3 position, Quaternion rotation = Quaternion::Identity()) {
    return Matrix4::TRS(position, rotation, Vector3::one());
}

}  // namespace

float CatModel::ReactionLength(int reaction) {
    switch (reaction) {
        case bump: return 0.5f;
        case fall: return 1.0f;
        case shrug: return 1.2f;
        case celebrate: return 0.8f;
        default: return 0;
    }
}

std::vector<CatModel::Part> CatModel::Pose(int status, float seconds, int reaction) {
    const Meshes& m = Parts();
    const float twoPi = 2 * Mathf::PI;

    // The pose's rhythm: a brisk trot when walking, small steps on the spot when turning, slow
    // breathing when standing. A reaction is bigger than all of them: a child sees it from across
    // the board and knows at once that something happened to the cat.
    float legSwing = 0, bob = 0, headTilt = 0, tailSway, tailLift;
    // Leaning back (+) or forward (-), turning on the spot, the front paws raised, the legs spread.
    float lean = 0, spin = 0, pawLift = 0, legSpread = 0;
    if (reaction == bump) {
        // Rocks back off the wall, then shakes its head, fading out over the pause after the step.
        float t = std::fmin(seconds / ReactionLength(bump), 1.0f);
        float recoil = std::sin(std::fmin(t * 3, 1.0f) * Mathf::PI);
        lean = 22 * recoil;
        bob = 0.04f * recoil;
        headTilt = 18 * std::sin(seconds * 5 * twoPi) * (1 - t);
        tailSway = 0;
        tailLift = 30 * recoil;
        pawLift = 25 * recoil;
    } else if (reaction == fall) {
        float phase = seconds * 5 * twoPi;
        legSwing = 35 * std::sin(phase);
        legSpread = 35;
        lean = -25 - 20 * std::fmin(seconds, 1.0f);
        headTilt = 10 * std::sin(phase * 0.5f);
        tailSway = 20 * std::sin(phase);
        tailLift = 60;
    } else if (reaction == shrug) {
        // Lifts its paws and tilts its head one way, then the other: "Hmm?"
        float t = std::fmin(seconds / ReactionLength(shrug), 1.0f);
        float up = std::sin(std::fmin(t * 2, 1.0f) * Mathf::PI * 0.5f);
        pawLift = 35 * up;
        lean = 8 * up;
        headTilt = 16 * std::sin(seconds * 1.2f * twoPi) * up;
        tailSway = 10 * std::sin(seconds * 0.8f * twoPi);
        tailLift = -15;
    } else if (reaction == celebrate) {
        const float length = ReactionLength(celebrate);
        if (seconds < length) {
            // One big jump with a full turn in the air, paws up.
            float t = seconds / length;
            bob = 0.32f * 4 * t * (1 - t);
            spin = 360 * (t * t * (3 - 2 * t));
            pawLift = 40 * std::sin(t * Mathf::PI);
            legSpread = 12 * std::sin(t * Mathf::PI);
            tailSway = 0;
            tailLift = 35;
        } else {
            float phase = (seconds - length) * 1.6f * twoPi;
            bob = 0.07f * std::fabs(std::sin(phase));
            legSwing = 10 * std::sin(phase * 2);
            headTilt = 8 * std::sin(phase);
            tailSway = 30 * std::sin(phase * 2);
            tailLift = 25;
            pawLift = 15 * std::fabs(std::sin(phase));
        }
    } else if (status == walking) {
        float phase = seconds * 2.2f * twoPi;
        legSwing = 32 * std::sin(phase);
        bob = 0.015f * std::fabs(std::sin(phase));
        tailSway = 14 * std::sin(phase * 0.5f);
        tailLift = 10;
    } else if (status == turning) {
        float phase = seconds * 3.0f * twoPi;
        legSwing = 14 * std::sin(phase);
        bob = 0.008f * std::fabs(std::sin(phase));
        headTilt = 12;
        tailSway = 25 * std::sin(seconds * 2 * twoPi);
        tailLift = 0;
    } else if (status == happy) {
        // Little hops on the finish, tail high and wagging, head up.
        float phase = seconds * 1.6f * twoPi;
        bob = 0.07f * std::fabs(std::sin(phase));
        legSwing = 10 * std::sin(phase * 2);
        headTilt = 8 * std::sin(phase);
        tailSway = 30 * std::sin(phase * 2);
        tailLift = 25;
    } else {
        bob = 0.006f * std::sin(seconds * 0.8f * twoPi);
        tailSway = 18 * std::sin(seconds * 0.6f * twoPi);
        tailLift = -5;
    }

    // Calmer motion: the cat keeps its feet on the board, neither bouncing nor turning in the air;
    // its legs, head and tail still show what it does.
    if (Preferences::Current().calmMotion) {
        bob = 0;
        spin = 0;
    }

    std::vector<Part> parts;
    parts.reserve(10);
    // Modelled at 0.62 high, then scaled up so that a child spots the cat at once on the board.
    Matrix4 body = Matrix4::TRS({}, Quaternion::Euler(0, spin, 0), Vector3::one() * kScale) *
                   At({0, 0.31f + bob, -0.02f}, Quaternion::Euler(-lean, 0, 0));
    parts.push_back({&m.body, body, true});

    Matrix4 head = body * At({0, 0.17f, 0.2f}, Quaternion::Euler(-4, 0, headTilt));
    parts.push_back({&m.head, head, true});
    parts.push_back({&m.face, head, false});

    // Diagonal pairs move together, as a trotting cat's legs do.
    struct Hip {
        Vector3 at;
        float sign;
    };
    const Hip hips[4] = {{{-0.085f, -0.1f, 0.13f}, 1}, {{0.085f, -0.1f, 0.13f}, -1},
                         {{-0.085f, -0.1f, -0.14f}, -1}, {{0.085f, -0.1f, -0.14f}, 1}};
    for (int i = 0; i < 4; ++i) {
        const Hip& hip = hips[i];
        const bool front = i < 2;
        const float side = hip.at.x < 0 ? -1.0f : 1.0f;
        const float pitch = hip.sign * legSwing - (front ? pawLift : 0);
        parts.push_back({&m.leg, body * At(hip.at, Quaternion::Euler(pitch, 0, side * legSpread)), true});
    }

    // The tail: three segments, each bending a little further, swaying from side to side.
    Matrix4 tail = body * At({0, 0.04f, -0.22f}, Quaternion::Euler(-40 - tailLift, 0, tailSway * 0.5f));
    for (int segment = 0; segment < 3; ++segment) {
        parts.push_back({&m.tailSegment, tail, true});
        tail = tail * At({0, 0.12f, 0}, Quaternion::Euler(-18, 0, tailSway * 0.4f));
    }
    return parts;
}

}  // namespace zimbly
