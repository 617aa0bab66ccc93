import type { ReactNode } from 'react';
import { Icon } from '../kit';
import { NAV_GROUPS, VIEW_ICONS, VIEW_LABELS, viewAvailable, type View } from './views';

export interface SideNavProps {
  view: View;
  onSelect: (view: View) => void;
  developerMode: boolean;
  version: string;
  /** The workspace panel, mounted once the chat tree has loaded. */
  workspaces?: ReactNode;
}

function NavItem({
  view,
  current,
  onSelect,
}: {
  view: View;
  current: boolean;
  onSelect: (v: View) => void;
}) {
  return (
    <li>
      <button
        type="button"
        className={current ? 'sidenav__item is-current' : 'sidenav__item'}
        aria-current={current ? 'page' : undefined}
        onClick={() => onSelect(view)}
      >
        <Icon name={VIEW_ICONS[view]} size={16} />
        <span>{VIEW_LABELS[view]}</span>
      </button>
    </li>
  );
}

export function SideNav({ view, onSelect, developerMode, version, workspaces }: SideNavProps) {
  return (
    <nav className="sidenav" aria-label="Main">
      <div className="sidenav__workspaces">{workspaces}</div>
      <ul className="sidenav__list">
        <NavItem view="chat" current={view === 'chat'} onSelect={onSelect} />
      </ul>
      {NAV_GROUPS.map((group) => {
        const id = `nav-group-${group.label.toLowerCase()}`;
        const items = group.views.filter((v) => viewAvailable(v, developerMode));
        return (
          <div key={group.label} className="sidenav__group" role="group" aria-labelledby={id}>
            <h2 id={id} className="sidenav__heading">
              {group.label}
            </h2>
            <ul className="sidenav__list">
              {items.map((v) => (
                <NavItem key={v} view={v} current={view === v} onSelect={onSelect} />
              ))}
            </ul>
          </div>
        );
      })}
      <footer className="sidenav__footer">{`v ${version}`}</footer>
    </nav>
  );
}
