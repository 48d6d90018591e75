/*
 * Walks up the superview chain from a view's parent and returns the first controller whose root
 * view it meets.
 */
#include "Utilites/Widgets/UIViewExt.h"

std::shared_ptr<ui::ViewController> UIViewExt::belongViewController(const ui::View& view) {
  for (auto v = view.superview(); v; v = v->superview()) {
    if (auto controller = ui::ViewController::controllerOf(*v)) return controller;
  }
  return nullptr;
}
