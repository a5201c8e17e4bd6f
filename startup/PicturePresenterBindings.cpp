#include "startup/PicturePresenterBindings.h"

#include "core/notify/Singleton.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/ImageResource.h"

PicturePresenterTools PicturePresenterBindings::Product() {
  PicturePresenterTools tools;
  tools.showScreenAnnotation = [] { Singleton<AnnotationController>::Instance()->ShowAnnotation(); };
  tools.hideScreenAnnotation = [] { Singleton<AnnotationController>::Instance()->HideAnnotation(); };
  tools.images = []() -> ImageResource& { return *Singleton<ImageResource>::Instance(); };
  return tools;
}
