#!/usr/bin/python3
"""The presentation application's object model, served from LibreOffice Impress over UNO.

Started by the automation layer with the name of the office's UNO pipe and how many seconds to
keep trying to reach the office there; it greets with {"ready": true}, or with {"failed": text} once
that time is out, and with {"failed": text, "taken": uid} at once for a pipe another user listens on,
to which it says nothing. Requests come on stdin,
one JSON object a line: {"id", "ref", "dispid", "kind" ("get"|"put"|"call"), "args"}. Each is
answered on stdout with {"id", "value"} or {"id", "error": [scode, text]}. Values are
{"i": int}, {"f": float}, {"s": text}, {"a": [values]}, {"ref": object} or null. Application events
go out as {"event": dispid}. "ref" names an object: {"t": type, "doc": n, "slide": n}; n is the
document's place among the open presentations (1-based) and the slide's index. The request
{"id", "kind": "showwindow"} asks where the running show's window lies on the screen: its
{"a": [left, top, width, height]} or null. {"id", "kind": "click"} is a click on the show as the
presentation application takes it: it leaves a black screen ({"i": 1}), else null.
{"id", "kind": "documents"} asks how many documents of any kind are open in the office: {"i": n}.
{"id", "kind": "own"} says the office is the program's own (one a request to listen started): when
stdin ends without a word (the program was killed), such an office that holds no document is ended,
as the program's end would end it.
"""
import json
import os
import socket
import struct
import sys
import threading
import time

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.document import XDocumentEventListener
from com.sun.star.presentation import XSlideShowListener
from com.sun.star.uno import RuntimeException as UnoRuntimeError

E_FAIL = -2147467259
E_MEMBER_NOT_FOUND = -2147352573
E_BAD_PARAM_COUNT = -2147352562
E_DISCONNECTED = -2147417848

# The dispatch ids the model serves (see PowerPointDispatchIds.h).
ITEM, COUNT = 0, 11
APP_PRESENTATIONS, APP_ACTIVE_WINDOW, APP_ACTIVE_PRESENTATION, APP_SLIDE_SHOW_WINDOWS = 2001, 2004, 2005, 2006
PRES_SLIDES, PRES_PAGE_SETUP, PRES_SETTINGS = 2011, 2012, 2015
PRES_FULL_NAME, PRES_NAME, PRES_SAVED, PRES_CLOSE, PRES_SHOW_WINDOW = 2024, 2025, 2027, 2039, 2047
PAGE_FIRST_NUMBER, PAGE_HEIGHT, PAGE_WIDTH = 2003, 2004, 2005
SET_NAMED_SHOWS, SET_STARTING, SET_ENDING, SET_RUN, SET_SHOW_NAME, SET_RANGE_TYPE = 2004, 2005, 2006, 2008, 2013, 2014
NAMED_NAME, NAMED_SLIDE_IDS, NAMED_COUNT = 2003, 2005, 2006
SLIDE_ID, SLIDE_NUMBER, SLIDE_EXPORT, SLIDE_COMMENTS, COMMENT_TEXT = 2009, 2019, 2025, 2028, 2005
WINDOW_VIEW, WINDOW_ACTIVATE = 2003, 2012
VIEW_POINTER, VIEW_STATE, VIEW_DRAW_LINE, VIEW_FIRST, VIEW_LAST = 2005, 2006, 2015, 2017, 2018
VIEW_NEXT, VIEW_PREVIOUS, VIEW_GOTO, VIEW_EXIT, VIEW_POSITION = 2019, 2020, 2021, 2025, 2027
DOCWIN_SELECTION, SELECTION_TYPE, SELECTION_RANGE, RANGE_SLIDE_INDEX = 2003, 2007, 2008, 2018
EVENT_BEGIN, EVENT_NEXT_SLIDE, EVENT_END = 2011, 2013, 2014

FIRST_SLIDE_ID = 256
HUNDREDTH_MM_PER_POINT = 2540.0 / 72.0
START_WAIT_S = 8.0
# How long a move waits at most for the office to say the new slide is on the screen, so that the
# phone's answer follows the screen. The office says so at the end of a slide's transition, or at
# the end of its animations; a slide without a transition is painted with the move itself, and one
# whose animations wait for a click says nothing: the answer then comes this long after the move,
# and a second move is never held longer behind the first.
SETTLE_S = 0.08
# How long one try may take to greet an office that listens, however little time is left: the
# automation layer waits this long, and a little for this helper's start, beyond the time it gives.
GREETING_S = 3.0

out_lock = threading.Lock()


class Fault(Exception):
    def __init__(self, scode, text):
        super().__init__(text)
        self.scode = scode
        self.text = text


def emit(message):
    with out_lock:
        sys.stdout.write(json.dumps(message) + "\n")
        sys.stdout.flush()


def ref(kind, doc=0, slide=0, item=0):
    return {"ref": {"t": kind, "doc": doc, "slide": slide, "item": item}}


def arg(args, index):
    if index >= len(args):
        raise Fault(E_BAD_PARAM_COUNT, "Bad parameter count.")
    value = args[index]
    if value is None:
        return None
    return next(iter(value.values()))


def no_show():
    return Fault(E_FAIL, "No slide show is running.")


class Listener(unohelper.Base, XSlideShowListener):
    """Wakes the watcher on a slide change and says when a new slide is on the screen (its
    transition or its animations ended). The office calls it holding its own lock, so it calls
    nothing back into the office."""

    def __init__(self, wake, arrived):
        self.wake = wake
        self.arrived = arrived

    def paused(self):
        pass

    def resumed(self):
        pass

    def slideTransitionStarted(self):
        self.wake.set()

    def slideTransitionEnded(self):
        self.arrived.set()

    def slideAnimationsEnded(self):
        self.arrived.set()

    def slideEnded(self, reverse):
        pass

    def hyperLinkClicked(self, url):
        pass

    def beginEvent(self, node):
        pass

    def endEvent(self, node):
        pass

    def repeat(self, node, count):
        pass

    def disposing(self, source):
        pass


class DocumentWatch(unohelper.Base, XDocumentEventListener):
    """Tells the model that the open documents, or the one in front, may have changed (a document
    opened, closed, focused, ...). The office calls it holding its own lock, so it calls nothing
    back into the office."""

    def __init__(self, changed):
        self.changed = changed

    def documentEventOccured(self, event):
        self.changed()

    def disposing(self, source):
        self.changed()


class Office:
    @classmethod
    def on_pipe(cls, pipe):
        """The office listening on the UNO pipe; raises while there is none. Blocks while a listener
        there does not answer."""
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        return cls(context, context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context))

    def __init__(self, context, desktop):
        self.context = context
        self.desktop = desktop
        # Held around every call into the office, by the requests and the watch alike: the UNO
        # binding's first look at an object's members is not safe from two threads at once, and the
        # second then finds none. Right after the greeting the watch and the first request list the
        # decks together, and a deck open for minutes was left out: "no presentation".
        self.lock = threading.RLock()
        self.black = False
        self.own = False
        self.pointer = 1
        self.controller = None
        self.shown = -1
        self.show_frame = None  # the running show's controller and the window found for it
        self.wake = threading.Event()
        self.arrived = threading.Event()
        self.listener = Listener(self.wake, self.arrived)
        self.listened = None  # the show controller the listener was added to
        # The decks, the active one's place and the decks' shows (asked at their first use) as
        # last listed, while no document event has come since: a listing takes a dozen calls into
        # the office, which every request and each turn of the watch would otherwise pay.
        self.documents_lock = threading.Lock()
        self.changes = 0
        self.known = None
        self.followed = False
        self.editing = []  # (deck, its editing window) as last seen while no show ran

    # --- documents -------------------------------------------------------------------------
    def follow_documents(self):
        """Keeps the decks' listing between the office's document events."""
        broadcaster = self.context.getValueByName("/singletons/com.sun.star.frame.theGlobalEventBroadcaster")
        broadcaster.addDocumentEventListener(DocumentWatch(self.forget_documents))
        self.followed = True

    def forget_documents(self):
        """The next request lists the decks afresh; whether a listing was kept."""
        with self.documents_lock:
            kept = self.known is not None
            self.known = None
            self.changes += 1
        return kept

    def documents(self):
        """The open decks, the active one's place among them (0 without decks) and their shows
        as far as asked for (None for the others)."""
        with self.documents_lock:
            known, changes = self.known, self.changes
        if known is not None:
            return known
        decks = self.list_decks()
        found = (decks, self.place_of_current(decks), [None] * len(decks))
        with self.documents_lock:
            if self.followed and changes == self.changes:
                self.known = found
        return found

    def list_decks(self):
        found = []
        components = self.desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            doc = components.nextElement()
            # A deck still loading has no controller yet: it is not open for the model.
            if (hasattr(doc, "supportsService") and doc.supportsService("com.sun.star.presentation.PresentationDocument")
                    and doc.getCurrentController() is not None):
                found.append(doc)
                if not doc.getPresentation().isRunning():
                    self.remember_editing_window(doc)
        return found

    def remember_editing_window(self, deck):
        """Keeps the deck's editing window, its current view's while no show runs."""
        window = deck.getCurrentController().getFrame().getContainerWindow()
        with self.documents_lock:
            self.editing = [(doc, kept) for doc, kept in self.editing if doc != deck] + [(deck, window)]

    def editing_window(self, deck):
        with self.documents_lock:
            editing = list(self.editing)
        return next((window for doc, window in editing if doc == deck), None)

    def placed(self, place):
        """The listing, when it holds a deck at `place`."""
        found = self.documents()
        if place < 1 or place > len(found[0]):
            raise Fault(E_FAIL, "The presentation has been closed.")
        return found

    def deck(self, place):
        return self.placed(place)[0][place - 1]

    def decks(self):
        return self.documents()[0]

    def presentation(self, place):
        """The show of the deck at `place`."""
        decks, _, shows = self.placed(place)
        if shows[place - 1] is None:
            shows[place - 1] = decks[place - 1].getPresentation()
        return shows[place - 1]

    def active_place(self):
        return self.documents()[1]

    def place_of_current(self, decks):
        if not decks:
            return 0
        current = self.desktop.getCurrentComponent()
        for place, doc in enumerate(decks, 1):
            if current is not None and doc == current:
                return place
        return len(decks)

    def running_place(self):
        for place in range(1, len(self.decks()) + 1):
            if self.presentation(place).isRunning():
                return place
        return 0

    def slide(self, doc, index):
        pages = doc.getDrawPages()
        if index < 1 or index > pages.getCount():
            raise Fault(E_FAIL, "Integer out of range.")
        return pages.getByIndex(index - 1)

    def show_controller(self, place):
        presentation = self.presentation(place)
        controller = presentation.getController() if presentation.isRunning() else None
        if controller is None:
            raise no_show()
        return controller

    def show_runs(self, place):
        """Raises, as show_controller does, while the deck's show does not run, with one call into
        the office fewer: for the objects on the way to the show's view, which each question of a
        slide step passes."""
        if not self.presentation(place).isRunning():
            raise no_show()

    # --- the show --------------------------------------------------------------------------
    def run(self, place):
        presentation = self.presentation(place)
        if presentation.isRunning():
            presentation.end()
            self.wait_for(lambda: not presentation.isRunning())
        self.black = False
        self.pointer = 1
        self.remember_editing_window(self.deck(place))
        presentation.start()
        if not self.wait_for(lambda: presentation.getController() is not None):
            raise Fault(E_FAIL, "The slide show did not start.")
        # Once the show's window is shown, its place on the screen is asked for.
        self.wait_for(lambda: self.show_window() is not None)
        self.wake.set()
        return ref("window", place)

    def wait_for(self, condition):
        deadline = time.monotonic() + START_WAIT_S
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.02)
        return False

    def watch_show(self, place):
        """Reports a show that has begun once, then each slide it comes to."""
        with self.lock:
            try:
                controller = self.presentation(place).getController()
            except Fault:
                return
            if controller is None:
                return
            if controller != self.controller:
                self.controller = controller
                self.shown = -1
                self.listen(controller)
                emit({"event": EVENT_BEGIN})
            shown = controller.getCurrentSlideIndex()
            if shown >= 0 and shown != self.shown:
                self.shown = shown
                emit({"event": EVENT_NEXT_SLIDE})

    def listen(self, controller):
        if controller != self.listened:
            controller.addSlideShowListener(self.listener)
            self.listened = controller

    def move(self, controller, step, before=None):
        """Moves the show from the slide at index `before` (asked when not given); a move to
        another slide returns once the office says that slide is on the screen, or SETTLE_S after
        the move."""
        self.listen(controller)
        if before is None:
            before = controller.getCurrentSlideIndex()
        self.arrived.clear()
        step()
        if controller.getCurrentSlideIndex() != before:
            self.arrived.wait(SETTLE_S)

    def watch(self):
        """Shows started or ended on the PC, ends that requests did not see, and the end of a show
        whose office went away."""
        # At once the first time: a show this helper comes upon is known to it before anything
        # else is asked, so that its end is told even when the office goes soon after.
        waits = False
        while True:
            if waits:
                self.wake.wait(0.1)
                self.wake.clear()
            waits = True
            try:
                with self.lock:
                    place = self.running_place()
                    if place:
                        self.watch_show(place)
                        continue
                    if self.controller is not None:
                        self.controller = None
                        self.black = False
                        emit({"event": EVENT_END})
            except Exception:
                self.forget_documents()
                with self.lock:
                    if self.reachable():
                        continue  # a fault of the moment, such as a deck closed while they were listed
                self.office_lost()  # the office went away: the requests report it
                return

    def reachable(self):
        """Whether the office still answers."""
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def office_lost(self):
        """A show watched in an office that went away has ended: said once, before anything else
        reports the loss."""
        with self.lock:
            if self.controller is not None:
                self.controller = None
                emit({"event": EVENT_END})

    def show_window(self):
        """The rectangle of the window the show runs in, asked afresh each time of the window
        found for the running show while that stays visible."""
        place = self.running_place()
        if not place:
            return None
        controller = self.presentation(place).getController()
        kept = self.show_frame
        window = kept[1] if kept is not None and kept[0] == controller else None
        if window is None or not window.isVisible():
            window = self.find_show_window(self.deck(place))
            self.show_frame = (controller, window) if window is not None else None
        box = window.getPosSize() if window is not None else None
        if box is None or box.Width <= 0 or box.Height <= 0:
            return None
        return {"a": [{"i": box.X}, {"i": box.Y}, {"i": box.Width}, {"i": box.Height}]}

    def find_show_window(self, deck):
        """The window of the deck's current view once it is not the deck's editing window: a
        full-screen show opens a view of its own on the deck, in a frame of its own, which becomes
        the deck's current view. None while the show's view has not come (or has gone behind the
        editing window)."""
        editing = self.editing_window(deck)
        window = deck.getCurrentController().getFrame().getContainerWindow()
        if window is None or not window.isVisible() or (editing is not None and window == editing):
            return None
        return window

    def click(self):
        """The show comes back from black on the slide it was on; a real click would also take the
        office on to the next slide."""
        place = self.running_place()
        if not place or not self.black:
            return None
        self.show_controller(place).resume()
        self.black = False
        return {"i": 1}

    def end_if_own(self):
        """The program went without a word: an office of its own that holds no document goes too;
        one that holds the teacher's work stays."""
        if not self.own:
            return
        try:
            with self.lock:
                if self.open_documents()["i"] == 0:
                    self.desktop.terminate()
        except Exception:  # the office went meanwhile
            pass

    def open_documents(self):
        """How many documents of any kind the office holds."""
        count = 0
        components = self.desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            components.nextElement()
            count += 1
        return {"i": count}

    # --- members ---------------------------------------------------------------------------
    def invoke(self, target, dispid, kind, args):
        handler = getattr(self, "m_" + target["t"], None)
        if handler is None:
            raise Fault(E_MEMBER_NOT_FOUND, "Member not found.")
        result = handler(target, dispid, kind, args)
        if result is NotImplemented:
            raise Fault(E_MEMBER_NOT_FOUND, "Member not found.")
        return result

    def m_app(self, target, dispid, kind, args):
        if kind != "get":
            return NotImplemented
        if dispid == APP_PRESENTATIONS:
            return ref("count", item=len(self.decks()))
        if dispid == APP_ACTIVE_PRESENTATION or dispid == APP_ACTIVE_WINDOW:
            place = self.active_place()
            if not place:
                raise Fault(E_FAIL, "No presentation is open.")
            return ref("pres" if dispid == APP_ACTIVE_PRESENTATION else "docwin", place)
        if dispid == APP_SLIDE_SHOW_WINDOWS:
            return ref("count", item=1 if self.running_place() else 0)
        return NotImplemented

    def m_count(self, target, dispid, kind, args):
        if kind == "get" and dispid == COUNT:
            return {"i": target["item"]}
        return NotImplemented

    def m_pres(self, target, dispid, kind, args):
        place = target["doc"]
        doc = self.deck(place)
        if kind == "call" and dispid == PRES_CLOSE:
            doc.close(True)
            self.forget_documents()
            return None
        if kind != "get":
            return NotImplemented
        if dispid in (PRES_SLIDES, PRES_PAGE_SETUP, PRES_SETTINGS):
            return ref({PRES_SLIDES: "slides", PRES_PAGE_SETUP: "page", PRES_SETTINGS: "settings"}[dispid], place)
        if dispid in (PRES_FULL_NAME, PRES_NAME):
            path = uno.fileUrlToSystemPath(doc.getURL()) if doc.getURL() else doc.getTitle()
            return {"s": path if dispid == PRES_FULL_NAME else os.path.basename(path)}
        if dispid == PRES_SAVED:
            return {"i": 0 if doc.isModified() else -1}
        if dispid == PRES_SHOW_WINDOW:
            self.show_runs(place)
            return ref("window", place)
        return NotImplemented

    def m_slides(self, target, dispid, kind, args):
        doc = self.deck(target["doc"])
        if kind == "get" and dispid == COUNT:
            return {"i": doc.getDrawPages().getCount()}
        if kind == "call" and dispid == ITEM:
            index = int(arg(args, 0))
            self.slide(doc, index)
            return ref("slide", target["doc"], index)
        return NotImplemented

    def m_slide(self, target, dispid, kind, args):
        doc = self.deck(target["doc"])
        page = self.slide(doc, target["slide"])
        if kind == "get" and dispid == SLIDE_ID:
            return {"i": FIRST_SLIDE_ID + target["slide"] - 1}
        if kind == "get" and dispid == SLIDE_NUMBER:
            return {"i": target["slide"]}
        if kind == "get" and dispid == SLIDE_COMMENTS:
            return ref("comments", target["doc"], target["slide"])
        if kind == "call" and dispid == SLIDE_EXPORT:
            self.export(page, args)
            return None
        return NotImplemented

    def comments(self, target):
        page = self.slide(self.deck(target["doc"]), target["slide"])
        texts = []
        annotations = page.createAnnotationEnumeration()
        while annotations.hasMoreElements():
            texts.append(annotations.nextElement().getTextRange().getString())
        return texts

    def m_comments(self, target, dispid, kind, args):
        texts = self.comments(target)
        if kind == "get" and dispid == COUNT:
            return {"i": len(texts)}
        if kind == "call" and dispid == ITEM:
            index = int(arg(args, 0))
            if index < 1 or index > len(texts):
                raise Fault(E_FAIL, "Integer out of range.")
            return ref("comment", target["doc"], target["slide"], index)
        return NotImplemented

    def m_comment(self, target, dispid, kind, args):
        if kind == "get" and dispid == COMMENT_TEXT:
            texts = self.comments(target)
            if target["item"] > len(texts):
                raise Fault(E_FAIL, "Integer out of range.")
            return {"s": texts[target["item"] - 1]}
        return NotImplemented

    def export(self, page, args):
        path, kind = arg(args, 0), arg(args, 1)
        width, height = int(arg(args, 2) or 0), int(arg(args, 3) or 0)
        ratio = page.Width / page.Height
        if width <= 0 and height <= 0:
            width = int(page.Width / HUNDREDTH_MM_PER_POINT * 4 / 3)
            height = int(page.Height / HUNDREDTH_MM_PER_POINT * 4 / 3)
        elif width <= 0:
            width = int(height * ratio)
        elif height <= 0:
            height = int(width / ratio)
        if str(kind).upper() != "JPG" or width > 10000 or height > 10000:
            raise Fault(E_FAIL, "Slide.Export : Invalid request.")
        exporter = self.context.ServiceManager.createInstanceWithContext(
            "com.sun.star.drawing.GraphicExportFilter", self.context)
        exporter.setSourceDocument(page)
        data = (prop("PixelWidth", width), prop("PixelHeight", height))
        exporter.filter((prop("URL", uno.systemPathToFileUrl(os.path.abspath(path))), prop("MediaType", "image/jpeg"),
                         prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", data))))
        if not os.path.isfile(path):
            raise Fault(E_FAIL, "Slide.Export : The file could not be written.")

    def m_page(self, target, dispid, kind, args):
        doc = self.deck(target["doc"])
        first = doc.getDrawPages().getByIndex(0)
        if kind == "get" and dispid == PAGE_FIRST_NUMBER:
            return {"i": 1}
        if dispid in (PAGE_WIDTH, PAGE_HEIGHT):
            name = "Width" if dispid == PAGE_WIDTH else "Height"
            if kind == "get":
                return {"f": getattr(first, name) / HUNDREDTH_MM_PER_POINT}
            if kind == "put":
                value = int(float(arg(args, 0)) * HUNDREDTH_MM_PER_POINT)
                pages = doc.getDrawPages()
                for i in range(pages.getCount()):
                    setattr(pages.getByIndex(i), name, value)
                return None
        return NotImplemented

    def custom_shows(self, doc):
        shows = doc.getCustomPresentations()
        return [(name, shows.getByName(name)) for name in shows.getElementNames()]

    def m_settings(self, target, dispid, kind, args):
        place = target["doc"]
        doc = self.deck(place)
        presentation = self.presentation(place)
        if kind == "call" and dispid == SET_RUN:
            return self.run(place)
        if kind != "get":
            return NotImplemented
        if dispid == SET_NAMED_SHOWS:
            return ref("shows", place)
        if dispid == SET_STARTING:
            return {"i": 1}
        if dispid == SET_ENDING:
            return {"i": doc.getDrawPages().getCount()}
        if dispid == SET_SHOW_NAME:
            return {"s": presentation.CustomShow or ""}
        if dispid == SET_RANGE_TYPE:
            return {"i": 3 if presentation.CustomShow else 1}
        return NotImplemented

    def m_shows(self, target, dispid, kind, args):
        shows = self.custom_shows(self.deck(target["doc"]))
        if kind == "get" and dispid == COUNT:
            return {"i": len(shows)}
        if kind == "call" and dispid == ITEM:
            index = int(arg(args, 0))
            if index < 1 or index > len(shows):
                raise Fault(E_FAIL, "Integer out of range.")
            return ref("show", target["doc"], item=index)
        return NotImplemented

    def m_show(self, target, dispid, kind, args):
        doc = self.deck(target["doc"])
        shows = self.custom_shows(doc)
        if target["item"] > len(shows) or kind != "get":
            return NotImplemented
        name, pages = shows[target["item"] - 1]
        all_pages = doc.getDrawPages()
        order = [all_pages.getByIndex(i) for i in range(all_pages.getCount())]
        ids = [FIRST_SLIDE_ID + order.index(pages.getByIndex(i)) for i in range(pages.getCount())]
        if dispid == NAMED_NAME:
            return {"s": name}
        if dispid == NAMED_COUNT:
            return {"i": len(ids)}
        if dispid == NAMED_SLIDE_IDS:
            return {"a": [{"i": i} for i in ids]}
        return NotImplemented

    def m_window(self, target, dispid, kind, args):
        if kind == "get" and dispid == WINDOW_VIEW:
            self.show_runs(target["doc"])
            return ref("view", target["doc"])
        controller = self.show_controller(target["doc"])
        if kind == "call" and dispid == WINDOW_ACTIVATE:
            controller.activate()
            return None
        return NotImplemented

    def m_view(self, target, dispid, kind, args):
        place = target["doc"]
        controller = self.show_controller(place)
        if dispid == VIEW_POINTER:
            if kind == "get":
                return {"i": self.pointer}
            if kind == "put":
                self.pointer = int(arg(args, 0))
                controller.UsePen = self.pointer == 2
                return None
        if dispid == VIEW_STATE:
            if kind == "get":
                return {"i": 3 if self.black else 1}
            if kind == "put":
                black = int(arg(args, 0)) == 3
                if black:
                    controller.blankScreen(0)
                elif self.black:
                    controller.resume()
                self.black = black
                return None
        if kind == "get" and dispid == VIEW_POSITION:
            return {"i": controller.getCurrentSlideIndex() + 1}
        if kind != "call":
            return NotImplemented
        if dispid == VIEW_DRAW_LINE:
            for i in range(4):
                float(arg(args, i))
            return None
        if dispid == VIEW_FIRST:
            self.move(controller, controller.gotoFirstSlide)
        elif dispid == VIEW_LAST:
            self.move(controller, controller.gotoLastSlide)
        elif dispid == VIEW_NEXT:
            current = controller.getCurrentSlideIndex()
            if current + 1 >= controller.getSlideCount():
                self.presentation(place).end()
            else:
                self.move(controller, controller.gotoNextSlide, current)
        elif dispid == VIEW_PREVIOUS:
            if controller.getCurrentSlideIndex() > 0:
                self.move(controller, controller.gotoPreviousSlide)
        elif dispid == VIEW_GOTO:
            index = int(arg(args, 0))
            if index < 1 or index > controller.getSlideCount():
                raise Fault(E_FAIL, "SlideShowView.GotoSlide : Integer out of range.")
            self.move(controller, lambda: controller.gotoSlideIndex(index - 1))
        elif dispid == VIEW_EXIT:
            self.presentation(place).end()
        else:
            return NotImplemented
        return None

    def m_docwin(self, target, dispid, kind, args):
        if kind == "get" and dispid == DOCWIN_SELECTION:
            return ref("selection", target["doc"])
        return NotImplemented

    def current_page_index(self, place):
        doc = self.deck(place)
        page = doc.getCurrentController().getCurrentPage()
        pages = doc.getDrawPages()
        for i in range(pages.getCount()):
            if pages.getByIndex(i) == page:
                return i + 1
        return 0

    def m_selection(self, target, dispid, kind, args):
        index = self.current_page_index(target["doc"])
        if kind == "get" and dispid == SELECTION_TYPE:
            return {"i": 1 if index else 0}
        if kind == "get" and dispid == SELECTION_RANGE:
            if not index:
                raise Fault(E_FAIL, "Selection.SlideRange : Nothing appropriate is currently selected.")
            return ref("range", target["doc"], index)
        return NotImplemented

    def m_range(self, target, dispid, kind, args):
        if kind == "get" and dispid == COUNT:
            return {"i": 1}
        if kind == "get" and dispid == RANGE_SLIDE_INDEX:
            return {"i": target["slide"]}
        return NotImplemented


def prop(name, value):
    item = PropertyValue()
    item.Name = name
    item.Value = value
    return item


def handle(office, request):
    with office.lock:
        if request.get("kind") == "showwindow":
            return office.show_window()
        if request.get("kind") == "click":
            return office.click()
        if request.get("kind") == "documents":
            return office.open_documents()
        if request.get("kind") == "own":
            office.own = True
            return True
        return office.invoke(request["ref"], request["dispid"], request["kind"], request.get("args") or [])


def serve(office):
    for line in sys.stdin:
        try:
            request = json.loads(line)
        except ValueError:
            continue
        answer = {"id": request.get("id")}
        try:
            try:
                answer["value"] = handle(office, request)
            except UnoRuntimeError:
                # A deck closed after it was listed, before the office's event said so: asked once
                # more of a fresh listing. Without a kept listing the fault is the office's.
                if not office.forget_documents():
                    raise
                answer["value"] = handle(office, request)
        except Fault as fault:
            answer["error"] = [fault.scode, fault.text]
        except UnoRuntimeError as lost:  # the office died or dropped the bridge
            office.office_lost()
            # Not lost.Message: an exception the bridge raised for its own end may have none.
            answer["error"] = [E_DISCONNECTED, str(lost)]
        except Exception as bad:  # a request the model cannot take
            answer["error"] = [E_FAIL, "Bad request: %s" % bad]
        emit(answer)


class Taken(Exception):
    """Another user listens on the pipe: whatever answers there is not this user's office."""

    def __init__(self, uid):
        super().__init__("the pipe belongs to uid %d, not to this user" % uid)
        self.uid = uid


def pipe_socket(pipe):
    """The socket the office listens on for the pipe: named by the user's uid and the pipe's name in
    /tmp, or in /var/tmp where /tmp cannot be written (the office's own rule, whatever $TMPDIR says)."""
    folder = "/tmp" if os.access("/tmp", os.W_OK) else "/var/tmp"
    return os.path.join(folder, "OSL_PIPE_%d_%s" % (os.getuid(), pipe))


def listener_uid(path):
    """The user of the process that listens on the socket, asked of the kernel without a byte
    sent; None while nothing listens there or its queue of connections is full."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        probe.settimeout(GREETING_S)
        try:
            probe.connect(path)
            credentials = probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        except OSError:
            return None
        return struct.unpack("3i", credentials)[1]


def within(seconds, call):
    """call()'s result, or TimeoutError when it has not come within `seconds` (the call is left
    running on a thread of its own)."""
    outcome = {}

    def run():
        try:
            outcome["value"] = call()
        except Exception as failed:
            outcome["error"] = failed

    worker = threading.Thread(target=run, daemon=True)
    worker.start()
    worker.join(seconds)
    if worker.is_alive():
        raise TimeoutError("no answer on the pipe within %.0f s" % seconds)
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def reach(pipe, wait):
    """The office on the pipe, tried until `wait` seconds have passed; one try at least, which may
    take GREETING_S. UNO is spoken only to a listener of this user (or root); another user's raises
    Taken at once."""
    deadline = time.monotonic() + wait
    path = pipe_socket(pipe)
    while True:
        uid = listener_uid(path)
        if uid is not None and uid not in (os.getuid(), 0):
            raise Taken(uid)
        try:
            if uid is None:
                raise ConnectionError("no office listens on %s" % path)
            return within(max(deadline - time.monotonic(), GREETING_S), lambda: Office.on_pipe(pipe))
        except TimeoutError:
            raise
        except Exception:  # no office on the pipe yet, or one that went meanwhile
            if time.monotonic() >= deadline:
                raise
        time.sleep(0.2)


def main():
    pipe = sys.argv[1] if len(sys.argv) > 1 else ""
    wait = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
    try:
        office = reach(pipe, wait)
    except Taken as taken:
        emit({"failed": str(taken), "taken": taken.uid})
        os._exit(1)
    except Exception as failed:
        emit({"failed": str(failed)})
        os._exit(1)  # a try still blocked in the office's greeting must not hold the exit
    try:
        office.follow_documents()
    except Exception as failed:  # the decks are then listed at each request
        sys.stderr.write("impress_bridge: the office's document events are not followed: %s\n" % failed)
    emit({"ready": True})
    threading.Thread(target=office.watch, daemon=True).start()
    serve(office)
    office.end_if_own()
    return 0


if __name__ == "__main__":
    sys.exit(main())
