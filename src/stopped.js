"use strict";

// Shown by the program when the page's renderer ended twice in a short time; the address of
// the page that stopped is in the query parameter "page".
const TEXTS = {
  ru: {
    stopped: "Страница перестала работать",
    loadAgain: "Загрузить снова",
  },
  en: {
    stopped: "The page stopped working",
    loadAgain: "Load again",
  },
};

const lang = navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en";
const texts = TEXTS[lang];

// The page to load again: the one that stopped, or the start page when none is named.
function pageToLoad() {
  try {
    return new URL(new URLSearchParams(location.search).get("page")).href;
  } catch {
    return "/";
  }
}

const loadAgainButton = document.getElementById("load-again");
document.documentElement.lang = lang;
document.getElementById("status").textContent = texts.stopped;
loadAgainButton.textContent = texts.loadAgain;
loadAgainButton.addEventListener("click", () => location.replace(pageToLoad()));
