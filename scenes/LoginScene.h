#pragma once

#include <string>
#include <vector>

namespace zimbly {

class Scene;
class TemplateRegistry;

// One button of the login screen's course popup.
struct CourseChoice {
    int courseID = 0;
    std::string caption;
};

// The courses the demo school's server ships: the easy course (2) and the hard course (3).
std::vector<CourseChoice> DemoSchoolCourses();

// "Initialise", the school edition's login screen: the user name and password fields, the login
// button (LoginButton/Button, with its LoginScript and the opener of the course popup), the error
// alert and the request component. Laid out in percent of the screen, landscape and portrait; the
// title and the panel slide in when it opens.
void BuildInitialise(Scene& scene);

// The course popup's template (LoginScript::coursePopupTemplate): one CourseSelect button per
// course, in the order given.
void RegisterCoursePopup(TemplateRegistry& templates, std::vector<CourseChoice> courses);

}  // namespace zimbly
