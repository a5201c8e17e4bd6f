#!/usr/bin/python3
"""The office's own "next slide", the anchor of slide_show_bench: connected once to the office on
the UNO pipe it is given, it takes "show" on stdin after a show has started (it then looks the
show's controller up) and "next" for each step, which moves the show on with the controller's
gotoNextSlide(); it writes "moved" (or "no show") on stdout. The caller times the step until the
new slide is on the screen, as it does for the phone's command.

Usage: impress_next_slide.py <pipe>
"""
import sys

import uno


def running_controller(desktop):
    components = desktop.getComponents().createEnumeration()
    while components.hasMoreElements():
        doc = components.nextElement()
        if doc.supportsService("com.sun.star.presentation.PresentationDocument"):
            presentation = doc.getPresentation()
            if presentation.isRunning() and presentation.getController() is not None:
                return presentation.getController()
    return None


def main():
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    print("ready", flush=True)
    controller = None
    for line in sys.stdin:
        if line.strip() == "show":
            controller = running_controller(desktop)
            continue
        if controller is None:
            print("no show", flush=True)
            continue
        controller.gotoNextSlide()
        print("moved", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
