"use strict";

const TEXTS = {
  ru: {
    connecting: "Подключение к серверу…",
    offline: "Нет соединения с сервером",
    retryIn: (sec) => `Проверьте интернет. Повторим через ${sec} с`,
    retry: "Повторить",
  },
  en: {
    connecting: "Connecting to the server…",
    offline: "No connection to the server",
    retryIn: (sec) => `Check your internet connection. Retrying in ${sec} s`,
    retry: "Retry",
  },
};

const RETRY_SEC = 5;
const TICK_MS = 1000;

const lang = navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en";
const texts = TEXTS[lang];
// The shell defines the bridge before this script runs; a missing bridge fails each attempt, not the page.
const bridge = window.__LUDORA__;
const invoke = (name) => bridge.core.invoke(name);

const statusLine = document.getElementById("status");
const hintLine = document.getElementById("hint");
const retryButton = document.getElementById("retry");
const addressLine = document.getElementById("address");

let countdown = null;

function stopCountdown() {
  if (countdown !== null) {
    clearInterval(countdown);
    countdown = null;
  }
}

function showConnecting() {
  statusLine.textContent = texts.connecting;
  hintLine.hidden = true;
  retryButton.hidden = true;
}

function showOffline() {
  let secondsLeft = RETRY_SEC;
  statusLine.textContent = texts.offline;
  hintLine.textContent = texts.retryIn(secondsLeft);
  hintLine.hidden = false;
  retryButton.hidden = false;
  countdown = setInterval(() => {
    secondsLeft -= 1;
    if (secondsLeft > 0) {
      hintLine.textContent = texts.retryIn(secondsLeft);
    } else {
      connect();
    }
  }, TICK_MS);
}

async function connect() {
  stopCountdown();
  showConnecting();
  try {
    const [site, reachable] = await Promise.all([invoke("site_url"), invoke("check_site")]);
    // host is the host name plus ":port" when the port is not the scheme's default.
    addressLine.textContent = new URL(site).host;
    if (reachable === true) {
      location.replace(site);
      return;
    }
  } catch (error) {
    console.error(error);
  }
  showOffline();
}

document.documentElement.lang = lang;
retryButton.textContent = texts.retry;
retryButton.addEventListener("click", connect);
connect();
