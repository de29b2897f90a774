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
// The shell shows this page here, in the offline state, when a load of a site page could not
// reach the site; the page then leads back to that address, which it learns from the shell.
const OFFLINE_PATH = "/offline";

const lang = navigator.language.toLowerCase().startsWith("ru") ? "ru" : "en";
const texts = TEXTS[lang];
// The shell defines the bridge before this script runs; a missing bridge fails each attempt, not the page.
const bridge = window.__LUDORA__;
const invoke = (name) => bridge.core.invoke(name);
const afterFailedLoad = location.pathname === OFFLINE_PATH;
const destination = afterFailedLoad ? "return_url" : "site_url";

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

// The address line shows the host name plus ":port" when the port is not the scheme's default.
const hostOf = (address) => new URL(address).host;

function showAddress(address) {
  addressLine.textContent = hostOf(address);
}

// The return address is on the site's origin, so its host is the site's.
async function showReturnHost() {
  try {
    showAddress(await invoke(destination));
  } catch (error) {
    console.error(error);
  }
}

async function connect() {
  stopCountdown();
  showConnecting();
  try {
    const [address, reachable] = await Promise.all([invoke(destination), invoke("check_site")]);
    const host = hostOf(address);
    if (reachable === true) {
      // Leaving: nothing on the page changes any more, so that the engine has no new frame
      // of it to lay out and paint while the site's page loads.
      location.replace(address);
      return;
    }
    addressLine.textContent = host;
  } catch (error) {
    console.error(error);
  }
  showOffline();
}

document.documentElement.lang = lang;
retryButton.textContent = texts.retry;
retryButton.addEventListener("click", connect);
if (afterFailedLoad) {
  showOffline();
  showReturnHost();
} else {
  connect();
}
