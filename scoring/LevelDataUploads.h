#pragma once

#include "engine/Component.h"

#include <string>
#include <vector>

namespace zimbly {

// The administrators' corrections of a level from inside it, each on a button of the school
// level scene that only a logged-in administrator sees.

// Stores what the Program and Function boxes hold now as the level's official program
// ("UpdateSolutionData": the level's id, the program text, its moves). An empty Program box is
// never sent: it would make the level's reference solution nothing.
class UpdateSolutionInDatabase : public Component {
public:
    void ButtonClicked();
    void UpdateSolutionDataSuccess(const std::vector<std::string>& datas);
    void UpdateSolutionDataError(const std::string& errorMessage);

protected:
    void Start() override;
};

// Stores the camera viewpoint in use (A and D cycle them) as the level's camera
// ("UpdateCameraData": the level's id, the viewpoint's index).
class UpdateCameraInDatabase : public Component {
public:
    void ButtonClicked();
    void UpdateCameraDataSuccess(const std::vector<std::string>& datas);
    void UpdateCameraDataError(const std::string& errorMessage);

protected:
    void Start() override;
};

// A test upload of a made-up result for the active level ("SendProgressData" with six values),
// to see the server store results without playing the level.
class SaveProgressDataScript : public Component {
public:
    void SendProgressData();
    void SendProgressSuccess(const std::vector<std::string>& datas);
    void SendProgressError(const std::string& errorMessage);

protected:
    void Start() override;
};

}  // namespace zimbly
