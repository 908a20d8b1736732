// A scenario in the real house whose points come from a first dump of the
// opening scene, so tests follow the scene's layout and pictures rather than
// fixed pixels.
#pragma once

#include <cmath>
#include <sstream>

#include "scenario_fixture.h"

namespace scenario {

inline Point worldPosition(const json& o) { return positionOf(o); }
inline Point boxCentre(const json& box) { return centreOf(box); }
inline Point colliderCentre(const json& o) { return boxCentre(o["collider"]); }
inline Point pictureCentre(const json& o) { return boxCentre(o["bounds"]); }

class HouseScenario : public Scenario {
protected:
    void SetUp() override {
        PlayResult r = play("wait 0.1\n", openingArgs);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        opening = r.dump;
        cameraX = opening["camera"]["position"][0].get<float>();
        cameraY = opening["camera"]["position"][1].get<float>();
        screenW = opening["screen"]["width"].get<float>();
        screenH = opening["screen"]["height"].get<float>();
        pixelsPerUnit = screenH / (2 * opening["camera"]["size"].get<float>());
    }
    const json& at(const std::string& path) { return in(opening, path); }
    const json& in(const json& dump, const std::string& path) {
        const json* o = object(dump, path);
        if (!o) ADD_FAILURE() << "no " << path << " in the dump";
        static const json none = {{"position", {0, 0, 0}},
                                  {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"bounds", {{"min", {0, 0}}, {"max", {0, 0}}}}};
        return o ? *o : none;
    }
    // The screen point of a world point, with the camera where it stood at
    // the opening.
    std::string screen(Point p) const {
        std::ostringstream s;
        s << std::lround((p.x - cameraX) * pixelsPerUnit + screenW / 2) << " "
          << std::lround((p.y - cameraY) * pixelsPerUnit + screenH / 2);
        return s.str();
    }
    // A script with DIR standing for the test's own folder.
    std::string inDir(std::string script) const {
        for (size_t at = script.find("DIR"); at != std::string::npos; at = script.find("DIR", at))
            script.replace(at, 3, dir.string());
        return script;
    }
    // The family picker's path, wherever the scene puts it.
    std::string picker() const {
        for (const json& o : opening["objects"])
            if (o["fields"].contains("CharacterHolder")) return o["path"];
        ADD_FAILURE() << "no family picker in the opening scene";
        return "";
    }
    std::string pickerButton(const std::string& who) const { return picker() + "/" + who + " Button"; }
    json dumpFile(const std::string& name) const { return json::parse(std::ifstream(dir / name)); }

    json opening;
    float cameraX = 0, cameraY = 0, screenW = 1920, screenH = 1080, pixelsPerUnit = 1;
    std::string openingArgs;
};

}  // namespace scenario

using scenario::HouseScenario;
using scenario::Point;
