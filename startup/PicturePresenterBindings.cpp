#include "startup/PicturePresenterBindings.h"

#include "core/notify/Singleton.h"
#include "presenter/ImageResource.h"
#include "presenter/annotation/AnnotationController.h"

PicturePresenterTools PicturePresenterBindings::Product() {
  PicturePresenterTools tools;
  tools.showScreenAnnotation = [] { Singleton<AnnotationController>::Instance()->ShowAnnotation(); };
  tools.hideScreenAnnotation = [] { Singleton<AnnotationController>::Instance()->HideAnnotation(); };
  tools.images = []() -> ImageResource& { return *Singleton<ImageResource>::Instance(); };
  return tools;
}
