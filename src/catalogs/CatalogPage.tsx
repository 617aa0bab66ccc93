import { useEffect, useId, useMemo, useState, type ReactNode } from 'react';
import type { Agent, Client, PersonaSummary, Skill } from '../api';
import { DetailInspector } from '../chat';
import { CatalogFilter, CatalogSearch } from '../knowledge';
import {
  emptyNotice,
  facetOf,
  groupByFacet,
  texts,
  uniqueById,
  visibleItems,
  type CatalogKind,
} from './catalogModel';
import './catalogs.css';

type Item = Skill | Agent;

interface Catalogue {
  items: Item[];
  facets: string[];
}

export interface CatalogPageProps {
  kind: CatalogKind;
  client: Pick<Client, 'getSkills' | 'getAgents' | 'getPersonas'>;
  active: readonly string[];
  onToggle: (id: string) => void;
  /** Below the cards whenever the catalogue has loaded. */
  footer?: ReactNode;
}

const TEXTS = {
  skill: {
    title: 'Skills',
    lead: 'Prepackaged, reusable expertise for common SAP domains. Add one or more skills to specialize the assistant — your persona’s safety profile still applies. Open chat when you’re ready.',
    region: 'skill catalog',
    placeholder: 'search skills…',
    search: 'search skills',
    filter: 'filter skills by domain',
  },
  agent: {
    title: 'Agents',
    lead: 'Goal-shaped personas that bundle instructions and skills. Pick the agent that matches your target, then converse — your persona’s safety profile still applies.',
    region: 'agent catalog',
    placeholder: 'search agents…',
    search: 'search agents',
    filter: 'filter agents by category',
  },
} as const;

async function loadCatalogue(
  kind: CatalogKind,
  client: CatalogPageProps['client'],
): Promise<Catalogue> {
  if (kind === 'skill') {
    const r = await client.getSkills();
    return { items: uniqueById(r?.skills ?? []), facets: texts(r?.domains) };
  }
  const r = await client.getAgents();
  return { items: uniqueById(r?.agents ?? []), facets: texts(r?.categories) };
}

export function CatalogPage({ kind, client, active, onToggle, footer }: CatalogPageProps) {
  const t = TEXTS[kind];
  const headingId = useId();
  const [catalogue, setCatalogue] = useState<Catalogue>({ items: [], facets: [] });
  const [loading, setLoading] = useState(true);
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const [openId, setOpenId] = useState<string | null>(null);
  const [personas, setPersonas] = useState<PersonaSummary[]>([]);

  useEffect(() => {
    let alive = true;
    loadCatalogue(kind, client).then(
      (c) => {
        if (!alive) return;
        setCatalogue(c);
        setLoading(false);
      },
      () => alive && setLoading(false),
    );
    client.getPersonas().then(
      (p) => alive && setPersonas(Array.isArray(p) ? p : []),
      () => {
        // Best effort: the inspector shows its inheritance note instead.
      },
    );
    return () => {
      alive = false;
    };
  }, [kind, client]);

  const visible = useMemo(
    () => visibleItems(kind, catalogue.items, query, selected),
    [kind, catalogue.items, query, selected],
  );
  const open = catalogue.items.find((i) => i.id === openId) ?? null;
  const searching = query.trim() !== '';

  let body: ReactNode;
  if (loading) {
    body = <p className="catalog__note">Loading…</p>;
  } else if (kind === 'agent' && catalogue.items.length === 0) {
    body = <p className="catalog__note">No agents packaged yet.</p>;
  } else {
    const notice = visible.length === 0 ? emptyNotice(kind, query, selected) : null;
    const card = (item: Item) => (
      <CatalogCard
        key={item.id}
        kind={kind}
        item={item}
        active={active.includes(item.id)}
        onOpen={() => setOpenId(item.id)}
      />
    );
    body = (
      <>
        <div className="catalog__tools">
          <CatalogSearch
            value={query}
            onChange={setQuery}
            total={catalogue.items.length}
            shown={visible.length}
            placeholder={t.placeholder}
            label={t.search}
          />
          <CatalogFilter
            label={t.filter}
            facets={catalogue.facets}
            selected={selected}
            onChange={setSelected}
          />
        </div>
        {notice ? (
          <div className="catalog__empty">
            <p>{notice}</p>
            <button
              type="button"
              className="btn"
              onClick={() => (searching ? setQuery('') : setSelected([]))}
            >
              Clear
            </button>
          </div>
        ) : searching ? (
          <ul className="catalog__grid">{visible.map(card)}</ul>
        ) : (
          groupByFacet(kind, visible, catalogue.facets, selected).map((g) => (
            <div key={g.facet} className="catalog__group">
              <h3>{g.facet}</h3>
              <ul className="catalog__grid">{g.items.map(card)}</ul>
            </div>
          ))
        )}
        {footer}
      </>
    );
  }

  return (
    <section className={`view catalog catalog--${kind}`} aria-label={t.region}>
      <div className="catalog__head">
        <h2 id={headingId}>{t.title}</h2>
        <p className="catalog__lead">{t.lead}</p>
      </div>
      {body}
      <DetailInspector
        item={open}
        kind={kind}
        active={open ? active.includes(open.id) : false}
        persona={open ? personas.find((p) => p.id === open.persona) : undefined}
        onAction={() => open && onToggle(open.id)}
        onClose={() => setOpenId(null)}
      />
    </section>
  );
}

function CatalogCard({
  kind,
  item,
  active,
  onOpen,
}: {
  kind: CatalogKind;
  item: Item;
  active: boolean;
  onOpen: () => void;
}) {
  const starters = texts(item.starters).slice(0, 2);
  const skills = kind === 'agent' ? texts(item.skills) : [];
  const persona = typeof item.persona === 'string' ? item.persona : '';
  const stateId = useId();
  return (
    <li>
      <button
        type="button"
        className={`catalog__card${active ? ' is-active' : ''}`}
        aria-label={`${item.title} — view details`}
        aria-describedby={active ? stateId : undefined}
        data-facet={facetOf(kind, item)}
        onClick={onOpen}
      >
        <span className="catalog__cardhead">
          <span className="catalog__icon" aria-hidden="true">
            {item.icon}
          </span>
          <span className="catalog__title">{item.title}</span>
          {active && (
            <span id={stateId} className="chip chip--ok">
              {kind === 'skill' ? 'Added' : 'Active'}
            </span>
          )}
        </span>
        {kind === 'agent' && persona && (
          <span className="chip catalog__persona" title={`persona: ${persona}`}>
            {persona}
          </span>
        )}
        <span className="catalog__desc">{item.description}</span>
        {skills.length > 0 && (
          <span className="catalog__skills" role="list" aria-label="skills this agent brings">
            {skills.map((s) => (
              <span key={s} role="listitem" className="chip">
                {s}
              </span>
            ))}
          </span>
        )}
        {starters.length > 0 && (
          <span className="catalog__starters">
            {starters.map((s, i) => (
              <span key={i} className="catalog__starter">
                {s}
              </span>
            ))}
          </span>
        )}
      </button>
    </li>
  );
}
