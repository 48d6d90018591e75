/*
 * A touch's stored points are converted into a given view's space from the null base space, or
 * returned as stored when no view is given. Its recognizers are held weakly, and only the ones
 * still alive are returned. touchesForView picks the event's touches whose view is exactly the
 * given one.
 */
#include "ui/Touch.h"

#include "ui/GestureRecognizer.h"
#include "ui/View.h"

namespace ui {

gfx::Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFrom(location_, nullptr) : location_;
}

gfx::Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (auto& w : recognizers_)
    if (auto r = w.lock()) out.push_back(r);
  return out;
}

TouchSet Event::touchesForView(const View* view) const {
  TouchSet out;
  for (auto& t : touches_)
    if (t->view().get() == view) out.push_back(t);
  return out;
}

}  // namespace ui
